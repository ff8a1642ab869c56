// The names of an island AI name list, in order: every name ended by ';'
// (an empty one between two ';' is none).
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/ScriptedList.h"

namespace game {

class IslandNames {
public:
    static std::vector<std::string> Of(const ScriptedList& list);
};

} // namespace game
