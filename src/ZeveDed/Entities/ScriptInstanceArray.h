// A native's answer through a script array of objects declared "out": as
// many of the objects as the script's array holds are stored in order, and
// the native's result is the number stored.
#pragma once

#include <vector>

namespace qlr {
class Instance;
struct IVariable;
class Variable;
} // namespace qlr

namespace game {

class ScriptInstanceArray {
public:
    // args[0] is the array (the native's first argument); result, when
    // given, takes the number stored. Answers that number.
    static int Answer(qlr::IVariable** args, qlr::Variable* result, const std::vector<qlr::Instance*>& objects);
};

} // namespace game
