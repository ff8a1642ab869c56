// The bay side of an interactive entity: its bay number, the objects its bays
// hold, and the set of hangar bays it carries (the carrier's), which it owns.
#pragma once

#include <memory>
#include <vector>

namespace qlr {
class Entity;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class SerializeReadRun;
} // namespace qlr

namespace game {

class BaySet;
class GameEntity;

class BayHost {
public:
    BayHost();
    virtual ~BayHost();
    BayHost(const BayHost&) = delete;
    BayHost& operator=(const BayHost&) = delete;

    // u8 count and that many "INST" references, bool has bay, then (with a
    // bay) u32 bay number and the bay set's record. A set read back is
    // rebuilt for the bay owner given before (the owner makes the set); a
    // record that cannot be read, or whose owner carries no set, sets the
    // adapter's error.
    virtual void ReadBays(qlr::SerializeInputAdapter& in);
    // The same as a run's next values.
    void ReadBays(qlr::SerializeReadRun& in);
    virtual void WriteBays(qlr::SerializeOutputAdapter& out) const;

    void ClearBays();
    bool HasBays() const { return m_hangarBays != nullptr; }
    BaySet* GetBaySet() const { return m_hangarBays.get(); }
    // The set of the owner, made by the owner on first need (null when it
    // carries none).
    BaySet* MakeBaySet(bool isCarrier, GameEntity* owner);
    // Takes the other host's set and objects.
    void TakeBays(BayHost& other);
    // The entity a set read from a record belongs to.
    void SetBayOwner(GameEntity* owner) { m_bayOwner = owner; }

    int m_bayNumber = -1;
    std::vector<qlr::Entity*> m_bayObjects;

private:
    std::unique_ptr<BaySet> m_hangarBays;
    GameEntity* m_bayOwner = nullptr;
};

} // namespace game
