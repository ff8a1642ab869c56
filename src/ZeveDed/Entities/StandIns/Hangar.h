// The hangar part as far as the bays need it until the parts land: its door
// component (the doors it is given and the bay set built over them, not a
// carrier's), its tick (the doors move, the unit requested for bay 0 is
// produced when that bay is ready and the hangar deploys nothing else, then
// the bays' step with the first door's heading), the launch and approach
// points of its bays, and the script's Deploy, Dock, IsEnabled and
// IsWorking. The bays' notices go on to the hangar's root.
#pragma once

#include <memory>

#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace game {

class Door2;

class Hangar : public CPart {
public:
    Hangar(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Hangar() override;

    // ---- the door component
    // The door is added to the set (made on first need).
    void AddDoor(Door2* door);
    // The bays of the content id over the doors added so far.
    void BuildBays(int contentId);
    HangarBays* GetHangarBays() override { return m_bays.get(); }
    HangarBays* GetOrMakeBays();
    // The component's record: a presence flag, then the set.
    void WriteBays(qlr::SerializeOutputAdapter& out) const;
    bool ReadBays(qlr::SerializeInputAdapter& in);

    // ---- the part
    void Tick(float dt);
    void SetPlayer(qlr::Instance* player) override;
    qlr::Instance* GetPlayer() override { return m_player; }
    void SetRootLink(GameEntity* root) override { m_root = root; }
    GameEntity* GetRootLink() override { return m_root ? m_root : this; }
    qlr::Vector3 GetBayLaunchPoint(int index, bool raised) override;
    qlr::Vector3 GetBayApproachPoint(int index) override;
    void OnBayUnitDeployed(GameEntity* unit) override;
    void OnBayUnitDocked(GameEntity* unit) override;

    // ---- the script's natives
    // The bay is asked to produce and deploy a unit of the item.
    void Deploy(int bay, int item);
    // The dock is announced at the bay; with an interactive root the unit
    // is made to use it.
    void Dock(int bay, GameEntity* unit);
    bool IsEnabled(int bay);
    bool IsWorking();

    // A deployment through bay 0 is under way.
    bool IsDeploying() const;

private:
    std::unique_ptr<HangarBays> m_bays;
    GameEntity* m_root = nullptr;
    qlr::Instance* m_player = nullptr;
};

} // namespace game
