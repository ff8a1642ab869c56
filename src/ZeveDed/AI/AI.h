// The game's AI manager: the AI library's manager of one game world, made
// by the game as the world is activated (CreateInstance, which makes it the
// one manager) and set up with the library's Init. Its event sink is the
// game's (GameAIEventSink). An object that leaves it
// is told to the unit it drives (InteractiveEntity::OnAIRemoved). It
// searches cover (CoverSearch over the manager, with its entity collector)
// for the footprints of the game's two walking and driving agent kinds.
#pragma once

#include "AILib/AIManager.h"

namespace qlr {
class BaseWorld;
} // namespace qlr

class AI : public tideai::AIManager {
public:
    // The object types whose footprints the cover search prepares covers
    // for: (-32, -32, 0) to (32, 32, 64) and (-128, -128, 0) to (128, 128,
    // 96).
    static constexpr int kInfantryType = 2;
    static constexpr int kVehicleType = 3;

    explicit AI(qlr::BaseWorld* world);

    // The game's AI of the world, which becomes the manager GetInstance
    // answers.
    static tideai::AIManager* CreateInstance(qlr::BaseWorld* world);

    // The library's set-up and the cover search; true.
    bool Init() override;
    // The library's removal; then the object's unit, when it is an
    // interactive entity and the object was one of the dynamic ones, hears
    // of it.
    void RemoveObject(Object* object) override;
    // The library's update, then the game's limit of active units
    // (LimitActiveUnits).
    void Update(int frameStamp, float timeSlice) override;
    // Of the busy units, those far from the unit the player controls sleep
    // (AgentThrottle over this manager's objects); nothing without a game,
    // on a multiplayer client or without a controlled unit. Answers how
    // many it paused.
    unsigned LimitActiveUnits();
    // The main entity of each side at the game's current island (its
    // carrier) that has a visual object and whose box meets the sphere,
    // with its squared distance to the centre.
    void QueryPlayerEntitiesInSphere(const qlr::Vector3& centre, float radius,
                                     std::vector<std::pair<float, qlr::Entity*>>& out) const override;
};
