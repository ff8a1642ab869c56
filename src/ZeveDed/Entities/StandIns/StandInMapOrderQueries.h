// Stand-in: the answers of the map's queries that the units, buildings and
// their records will give, as they were told per entity (and per pair of
// records). An entity told nothing passes its pointer test, accepts a map
// point, is not busy, answers no target test, holds no attached object and
// takes no unit aboard or into a hangar; no two records pair.
#pragma once

#include <map>
#include <set>
#include <utility>

#include "ZeveDed/Entities/MapOrderQueries.h"

namespace game {

class StandInMapOrderQueries : public MapOrderQueries {
public:
    struct Answers {
        bool targetTests[3] = {false, false, false};
        bool attached = false;
        std::uint32_t attachedFlags = 0;
        bool pointerTest = true;
        bool busy = false;
        bool acceptsTarget = true;
        bool takesAboard = false;
        bool hangarTakes = false;
    };
    // The answers for the entity, to be told.
    Answers& Of(const GameEntity* entity);
    // The two records pass their pairing test (in either order).
    void Pair(const EntityBasic* first, const EntityBasic* second);
    // Everything told is forgotten.
    void Clear()
    {
        m_answers.clear();
        m_pairs.clear();
    }

    bool BuildingTargetTest(GameEntity* building, GameEntity* unit, int which) override;
    bool GetAttachedObjectFlags(GameEntity* building, std::uint32_t& flags) override;
    bool PassesPointerTest(GameEntity* entity) override { return Told(entity).pointerTest; }
    bool RecordsPair(const EntityBasic* first, const EntityBasic* second) override;
    bool IsBusy(GameEntity* unit) override { return Told(unit).busy; }
    bool AcceptsTarget(GameEntity* unit, const qlr::Vector3&) override { return Told(unit).acceptsTarget; }
    bool CanTakeAboard(GameEntity* host, GameEntity*) override { return Told(host).takesAboard; }
    bool HangarTakes(GameEntity* host, GameEntity*) override { return Told(host).hangarTakes; }

private:
    const Answers& Told(const GameEntity* entity) const;
    // By the serials of the entities and records (0: none).
    std::map<unsigned, Answers> m_answers;
    std::set<std::pair<unsigned, unsigned>> m_pairs;
};

} // namespace game
