// The behaviour that holds a unit to its area (made for turrets, the
// Roridu, drones, the Rizir and the characters). Once an AI update, with
// the object's movement request component (component 2) and its follow
// component (component 0), when it has either:
// - an idle request forgets the taken position, and is reset when its
//   target went;
// - while the unit may move and the request is active or the follow
//   component runs, the throttled area query (at most once a second; any
//   enemy, or for a unit the AI drives an enemy with a support rating of 3
//   or more) gives the request its target: the last query's object, or a
//   fresh query's when that one went (for a unit the AI drives an enemy
//   rated 2 or more, else any). The first target taken stores the unit's
//   position. For a unit the AI drives whose follow component has a
//   target, a threat above 2 at the unit, summed over the threat maps of
//   every other player, makes it keep 640 from that target. Without a
//   target the taken position is forgotten;
// - a request that is then not active stops the follow component (path
//   cleared, its waypoint index -1).
#pragma once

#include "AILib/UnitAI/AIEventThrottle.h"
#include "ZeveDed/AI/AreaQuery.h"
#include "ZeveDed/Entities/StandIns/AIBehaviour.h"
#include "math/qlr_vector.h"

namespace game {

class AreaBehaviour : public AIBehaviour {
public:
    static constexpr float kQueryPeriod = 1000.0f;
    static constexpr float kThreatLimit = 2.0f;
    static constexpr float kThreatKeep = 640.0f;

    explicit AreaBehaviour(EntityAI& ai);
    ~AreaBehaviour() override;
    void Update(EntityAI& ai) override;

    bool IsPositionTaken() const { return m_positionTaken; }
    const qlr::Vector3& GetTakenPosition() const { return m_takenPosition; }
    const AIEventThrottle& GetThrottle() const { return *m_throttle; }
    // The threat at the point summed over the maps of every player but the
    // object's.
    static float SumThreat(const EntityAI& ai, const qlr::Vector3& point);

private:
    bool m_positionTaken = false;
    qlr::Vector3 m_takenPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    AreaQuery* m_query;
    std::unique_ptr<AIEventThrottle> m_throttle;
};

} // namespace game
