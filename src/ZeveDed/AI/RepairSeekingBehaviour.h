// The behaviour that takes a damaged unit to repair (made for the Roridu,
// the Rizir and the characters). Once an AI update, with the object's
// movement request component (component 2) and its follow component
// (component 0):
// - below half health the follow component's speed limit becomes
//   1 + 9 x health, unless it already has a smaller one;
// - an idle request whose target went is reset;
// - while the unit may move and the request is active or the follow
//   component runs, the throttled area query (friends within 3200, at most
//   once a second) gives the request its target: the last query's object,
//   or a fresh query's when that one went. A unit the AI does not drive
//   stops following (path and waypoint cleared); one it drives keeps 960
//   from its target when its support rating is 3 or more, else 2400;
// - below 0.6 health a running follow component is sent to the first
//   healer of the object's list further than 640 away, or without one,
//   when the object knows places and moves by air (navigation mode 2), to
//   the point the AI finds within 3200 of the unit. The first sending to a
//   healer is told in the log.
#pragma once

#include "AILib/UnitAI/AIEventThrottle.h"
#include "ZeveDed/AI/AreaQuery.h"
#include "ZeveDed/Entities/StandIns/AIBehaviour.h"

namespace game {

class RepairSeekingBehaviour : public AIBehaviour {
public:
    static constexpr float kQueryRadius = 3200.0f;
    static constexpr float kQueryPeriod = 1000.0f;
    static constexpr float kHealerReach = 640.0f;
    static constexpr float kCloseKeep = 960.0f;
    static constexpr float kFarKeep = 2400.0f;

    explicit RepairSeekingBehaviour(EntityAI& ai);
    void Update(EntityAI& ai) override;

    static AreaQuery::Parameters QueryParameters() { return {kQueryRadius, AreaQuery::kFriends, -1, -1.0f}; }
    const AIEventThrottle& GetThrottle() const { return m_throttle; }

private:
    AIEventThrottle m_throttle;
    // The healer the unit was last sent to (by serial; 0 none).
    unsigned m_healer = 0;
};

} // namespace game
