// An island tactic that waits for intruders: its script tactic is an
// instance of "AmbushTactic"; it adds nothing to the island tactic.
#pragma once

#include "ZeveDed/IslandAI/IslandTactic.h"

namespace game {

class AmbushBehavior : public IslandTactic {
public:
    static constexpr const char* ScriptClass = "AmbushTactic";

    AmbushBehavior(const qlr::Class* cls, const qlr::EntitySource* source)
        : IslandTactic(cls, source, ScriptClass)
    {
    }
};

} // namespace game
