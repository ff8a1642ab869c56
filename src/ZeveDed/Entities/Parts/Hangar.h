// The hangar part of a building through which the building makes and
// stations units: it names an entity content (a set of bay slots), builds
// the doors of those slots as its own children at the bones of its model,
// holds the bay set over them, hands its natives and its save to the set,
// and spawns the unit a ready slot asks for. Its owner (the building, else
// the hangar itself) takes its hurts and hears the bays' unit notices.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Parts/CPart.h"
#include "ZeveDed/Entities/Parts/HangarBaySet.h"
#include "ZeveDed/Entities/Parts/HangarContent.h"

namespace qlr {
class Instance;
}

namespace game {

class Door2;

class Hangar : public CPart {
public:
    // The player id a save writes for no player.
    static constexpr std::uint8_t NoPlayer = 255;
    // The height above the hangar of the point it answers for a closed
    // slot.
    static constexpr float ClosedSlotRaise = 1600.0f;

    Hangar(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Hangar() override;

    // ---- the save record: the hangar's fields, the part record, then the
    // content's
    using CPart::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- the part
    bool HasEditableData() override { return true; }
    void CleanUp() override;
    void InitParentFromSource(const qlr::EntitySource* source) override;
    // The owner and every child door's owner.
    void SetOwner(GameEntity* owner) override;
    void SetPlayer(qlr::Instance* player) override;
    qlr::Instance* GetPlayer() override { return m_player; }
    HangarBaySet* GetHangarBays() override { return m_content.GetBay(); }
    // The bay set's unit notices: on to the owner when it is another,
    // interactive entity; the first also counts the spawned unit gone.
    void OnBayUnitDeployed(GameEntity* unit) override;
    void OnBayUnitDocked(GameEntity* unit) override;
    // The bay set's deploy and slot positions of an open slot; 1600 above
    // the hangar for a closed one.
    qlr::Vector3 GetBayLaunchPoint(int slot, bool raised) override;
    qlr::Vector3 GetBayApproachPoint(int slot) override;
    // Builds the content of that id: the bay set (outside edit mode), a
    // door for every EntityDoor row of the content at its parent bone, and
    // the set's slots.
    void InitFromComponent(int contentId) override;

    // ---- the hangar's own
    // A unit of the slot's item for the hangar's player, when the slot is
    // open and not deploying.
    void SpawnUnit(int slot);
    // The owning building's step: the doors move, the first slot's unit is
    // spawned when it is ready and no spawned unit is out, then the slots'
    // step with the first door's heading.
    void UpdateBays(float dt);
    // The class-level preload: every door's model and animation of the
    // content "content" names, then the part's.
    static void PreloadResources(const qlr::EntitySource* source);

    // ---- a bay set over doors made elsewhere (the slot building's run and
    // the tests give the doors they own)
    void AddDoor(Door2* door);
    void BuildBays(int contentId);
    HangarBaySet& GetOrMakeBays() { return m_content.MakeBay(*this); }
    // The bay set's own record: a presence flag, then the set.
    void WriteBays(qlr::SerializeOutputAdapter& out) const;
    bool ReadBays(qlr::SerializeInputAdapter& in);

    // ---- the natives
    void Deploy(int slot, int value);
    void Dock(int slot, GameEntity* unit);
    bool IsEnabled(int slot);
    bool IsWorking();

    // ---- state
    int GetContentId() const { return m_contentId; }
    int GetSpawnedCount() const { return m_spawnedCount; }
    const HangarContent& GetContent() const { return m_content; }

protected:
    // The content's record after the part record: read whole, then taken
    // with the hangar's own fields.
    bool ReadPartTail(qlr::SerializeInputAdapter& in) override;
    void TakePartTail() override;

private:
    // The hangar's fields of a record being read.
    struct SavedHangar {
        int contentId = -1;
        int spawnedCount = 0;
        std::uint8_t player = NoPlayer;
        HangarContent::Saved content;
    };

    // The owner, when it is another entity than the hangar.
    GameEntity* OtherOwner();
    bool InEditMode() const;

    HangarContent m_content;
    int m_contentId = -1;
    int m_spawnedCount = 0;
    qlr::Instance* m_player = nullptr;
    SavedHangar m_saved;
};

} // namespace game
