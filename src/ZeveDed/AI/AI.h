// The game's AI manager: the AI library's manager of one game world, made
// by the game as the world is activated (CreateInstance, which makes it the
// one manager) and set up with the library's Init. Its event sink is the
// game's (GameAIEventSink). An object that leaves it
// is told to the unit it drives (InteractiveEntity::OnAIRemoved). It
// searches cover (CoverSearch over the manager, with its entity collector)
// for the footprints of the game's two walking and driving agent kinds.
// It places its units on the strategic grid of the world's key points: each
// object gets the index of its nearest cell (-1 outside the grid) as the
// world's game data builds the grid, as it is added later, and again when it
// moved on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "ZeveDed/AI/KeyPointGrid.h"

namespace qlr {
class BaseWorld;
} // namespace qlr

namespace game {
class GroupEntity;
class IslandAI;
class IslandTactic;
} // namespace game

class AI : public tideai::AIManager {
public:
    // The object types that never get a grid cell, and the one that gets
    // its cell only when it is added after the world's game data.
    static constexpr int kNoGridCellType = 7;
    static constexpr int kLateGridCellType = 1;

    // A key point of the world as the AI keeps it: its entity (by serial),
    // name and position when the world's game data was read.
    struct KeyPointRecord {
        std::uint32_t entitySerial = 0;
        std::string name;
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    };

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
    // The library's addition; then, with the key-point grid built, an
    // object of a type other than 7 without a grid cell gets its nearest
    // cell.
    bool AddObject(Object* object) override;
    // Each dynamic object with a grid cell that moved more than 8 units from
    // where it is filed gets its nearest cell again; then the library's
    // update, then the game's limit of active units (LimitActiveUnits).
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

    // The world's game data as far as this manager keeps it, from the
    // world's entities in world order: each island AI gets its tactics
    // ("ChildTactics"; a name without tactic is logged at level 4), linked
    // in the order guard, ambush, reinforcements and strike-back behaviours,
    // then the plain tactics; each group entity takes its members (a name
    // without entity is logged at level 4) and builds its squad, which is
    // disbanded when that fails; both are skipped while a saved game loads.
    // The key points are kept in world order. Then, unless the game has a
    // network host, every linked tactic runs its post-init step; the
    // key-point grid is built over the key points' positions in the plane
    // (the one before goes), and every dynamic object of a type other than
    // 7 and 1 without a grid cell gets one.
    void LoadGameDataFromWorld(qlr::BaseWorld* world);
    const std::map<int, KeyPointRecord>& GetKeyPoints() const { return m_keyPoints; }
    KeyPointGrid* GetKeyPointGrid() const { return m_keyPointGrid.get(); }
    // The object's grid cell (-1: outside the grid); none when it has none.
    std::optional<int> GetGridCell(const Object& object) const;

private:
    void PlaceOnGrid(Object& object);
    void LinkIslandAI(qlr::BaseWorld& world, game::IslandAI& island, std::vector<game::IslandTactic*>& behaviours);
    void LinkGroup(qlr::BaseWorld& world, game::GroupEntity& group);

    std::map<int, KeyPointRecord> m_keyPoints;
    std::unique_ptr<KeyPointGrid> m_keyPointGrid;
    // By the object's serial.
    std::map<std::uint32_t, int> m_gridCells;
};
