// What an island's entity in the strategy world answers for the island it
// stands for. The scripts reach an island through its entity; the island
// itself (owner, type, links, incomes, enabled states) lives above the
// entities and answers through this face. The entity tells the island when
// it goes, so that the island forgets it.
#pragma once

#include <vector>

namespace qlr {
class Instance;
}

namespace game {

class IslandFace {
public:
    virtual ~IslandFace() = default;

    // Type: 3 factory, 4 defence, 5 mine, anything else a plain island.
    virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    // The type at once: a type change that runs ends with it.
    virtual void ForceType(int type) = 0;
    // The island's area number (its index in the game's island list).
    virtual int GetArea() const = 0;
    // The owner's script object (null: none), and the owner given as the
    // player's script object (none, or an object that owns no islands,
    // leaves the island without owner).
    virtual qlr::Instance* GetOwnerObject() const = 0;
    virtual void AssignToPlayer(qlr::Instance* player) = 0;
    // The entities of the islands along its links: all of them, or only
    // those of the same owner; islands without an entity are left out.
    virtual std::vector<qlr::Instance*> GetNeighborObjects(bool sameOwnerOnly) const = 0;
    virtual float GetAreaSize() const = 0;
    virtual float GetResourcesTotal() const = 0;
    virtual float GetProductionTotal() const = 0;
    // The island is hidden again.
    virtual void OnConcealed() = 0;
    virtual bool IsConnectedToStockpile() const = 0;
    // The island's class (4 icelands, 5 volcanic, 6 marshes, other plain).
    virtual int GetClimateType() const = 0;
    virtual void SetEnabledInGame(bool enabled) = 0;
    virtual bool IsEnabledInGame() const = 0;
    virtual void SetEnabledOnMap(bool enabled) = 0;
    virtual bool IsEnabledOnMap() const = 0;
    virtual bool IsProducing() const = 0;
    // The entity goes.
    virtual void ForgetEntity(const qlr::Instance* entity) = 0;
};

} // namespace game
