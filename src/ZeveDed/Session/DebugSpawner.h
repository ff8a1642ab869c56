// The debug spawner: loads a running mission with as many units as the
// session tracks and with strategic-map markers for them, so the session
// frame runs under a full load. The start parameter "spawner" arms it for
// every island world the session activates.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class CGame;
class VHPlayer;

namespace qlr {
class Instance;
class ScriptModule;
} // namespace qlr

namespace game {
class GameEntity;
class InteractiveEntity;
} // namespace game

class DebugSpawner {
public:
    static constexpr const char* Param = "spawner";
    // Units stand on a grid of this many columns and this spacing around
    // the action world's origin.
    static constexpr unsigned GridColumns = 32;
    static constexpr float GridSpacing = 10.0f;
    // The share of its maximum health a stored unit's hit takes: from full
    // health past the "damaged" threshold.
    static constexpr float StoredUnitHitShare = 0.8f;

    DebugSpawner() = default;
    DebugSpawner(const DebugSpawner&) = delete;
    DebugSpawner& operator=(const DebugSpawner&) = delete;

    // Players without a script object get one of the script class
    // "VHPlayer" for the spawner's time, so that their units name them.
    // Spawns units of the unit template table's templates in turn, for the
    // session's players after the neutral one in turn (the neutral player
    // when there is no other), until the tracked list is full or no
    // template spawns; a template that spawns nothing is dropped. Then the
    // first `markers` units spawned get a marker each, registered with the
    // session. Answers the count of units spawned.
    unsigned Fill(CGame& game, unsigned markers);
    // Unregisters and deletes the markers it made; run before their world
    // goes.
    void Clear(CGame& game);
    // Takes back the players' script objects it gave; run after the units
    // that name them are gone.
    void ReleasePlayers(CGame& game);
    unsigned GetMarkerCount() const { return unsigned(m_markers.size()); }
    // Each named interactive entity of the action world that has a style
    // is enabled, its record saved in memory with its AI object's blocks
    // (EntityRecordCopy) and read into a fresh entity of its class, which
    // must save the same bytes; one line each tells.
    // Answers the count that came back equal.
    unsigned CheckInteractive(CGame& game);
    // The drill of the action world's named interactive entities that have
    // a style, once the world is filled: each one that stands for a record
    // of its side's storage takes a hit of StoredUnitHitShare of its
    // maximum health, as a hit without attacker at its position (one line
    // each tells its health before and after); each building whose use is
    // enabled starts its activation; each wreck is watched until it goes.
    void BeginDrill(CGame& game);
    // Each frame of the action world: a watched wreck that is gone from
    // the world, or disabled for good, is told once with the world time
    // since the drill began.
    void WatchDrill(CGame& game, float timeSlice);
    // The aim step a holder runs for its weapons each frame, timed for
    // AimedWeapons weapons of the scripts' class over AimedFrames frames:
    // each eases toward a point that circles it on a mount with limits,
    // then its muzzle and aim point follow. One line tells the mean time of
    // a frame; the weapons go again. Answers that time in milliseconds, or
    // a negative value when the weapons could not be made.
    double TimeWeaponAim(CGame& game);
    static constexpr unsigned AimedWeapons = 100;
    static constexpr unsigned AimedFrames = 60;
    // The frame of AnimatedParts animated parts of the scripts' class, each
    // turning to a heading over a minute, timed over AnimatedFrames frames
    // as the world runs them (spin and track, then the turn). One line
    // tells the mean time of a frame; the parts go again. Answers that time
    // in milliseconds, or a negative value when the parts could not be
    // made.
    double TimeAnimatedParts(CGame& game);
    static constexpr unsigned AnimatedParts = 200;
    static constexpr unsigned AnimatedFrames = 60;
    // The frame step of the bullets' streaks, timed for StreakWeapons
    // bullets of the scripts' class (one a firing weapon) with all 16 of
    // their streaks in flight over StreakFrames frames: each frame draws the
    // streaks facing the world's camera into their meshes and runs them on.
    // One line tells the mean time of a frame; the bullets go again.
    // Answers that time in milliseconds, or a negative value when the
    // bullets could not be made.
    double TimeBulletStreaks(CGame& game);
    static constexpr unsigned StreakWeapons = 100;
    static constexpr unsigned StreakFrames = 60;

    // Each frame of the action world: every second of its time, one line
    // for each carrier of the world tells its position, heading, measured
    // speed, its record's throttles and whether the local player steers
    // it; the carriers' mean frame time over the run is told with the last.
    void WatchCarriers(CGame& game, float timeSlice);

private:
    // The check of CheckInteractive for one entity; true when the copy
    // came back equal. A carrier's line tells whether the copy read from
    // its record (naming the defence drones in the world) stands where it
    // stood, turned the same way, with the same drones, deploy orders and
    // record; with wholeRecord the entity's line tells whether the copy
    // saved the same bytes. A running carrier's record also names what
    // the check copies no part of (its bays' doors and units), so its
    // drones are checked alone.
    static bool CheckReload(CGame& game, qlr::ScriptModule& module, game::InteractiveEntity* entity,
                            bool wholeRecord);
    // The named interactive entities of the action world that have a
    // style, in the world's order.
    static std::vector<game::InteractiveEntity*> NamedInteractive(CGame& game);

    // A wreck the drill watches, by its name in the world.
    struct WatchedWreck {
        std::string name;
        bool reported = false;
    };

    std::vector<game::GameEntity*> m_markers;
    std::vector<WatchedWreck> m_wrecks;
    float m_drillTime = 0.0f;
    float m_carrierClock = 0.0f;
    unsigned m_carrierSeconds = 0;
    std::vector<VHPlayer*> m_playersGiven;
    // Per carrier (by its entity ID) the number of defence drones it had
    // when its save was last checked.
    std::map<unsigned, unsigned> m_checkedDrones;
    // The carriers (by entity ID) whose cruise was told.
    std::set<unsigned> m_toldCruises;
};
