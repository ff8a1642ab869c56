// The movement behaviours the unit classes ask for: the repair-seeking
// behaviour and the area behaviour (MovementBehaviourMaker, chosen by the
// game's set-up).
#pragma once

#include "ZeveDed/Entities/StandIns/MovementBehaviourMaker.h"

namespace game {

class MovementBehaviours : public MovementBehaviourMaker {
public:
    std::unique_ptr<AIBehaviour> MakeRepairSeeking(EntityAI& ai) override;
    std::unique_ptr<AIBehaviour> MakeArea(EntityAI& ai) override;
};

} // namespace game
