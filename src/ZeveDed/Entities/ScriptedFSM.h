// A script state machine placed in the world: its script gives its tick
// period, which a loaded game takes again from the script.
#pragma once

#include "ZeveDed/Entities/GameEntity.h"

namespace game {

class ScriptedFSM : public GameEntity {
public:
    ScriptedFSM(const qlr::Class* cls, const qlr::EntitySource* source);

    using GameEntity::Serialize;
    // The root's record; a load then ticks again with the period the
    // script method "GetPeriod" answers, when it is above 0.
    void Serialize(qlr::SerializeInputAdapter& in) override;
};

} // namespace game
