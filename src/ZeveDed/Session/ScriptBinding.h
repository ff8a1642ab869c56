// The registration of the session-level classes with the scripts: once the
// base script is compiled and the entity classes are bound, the custom game
// objects get their native class, and the natives of the achievements, the
// game object, the player, the objectives and the free functions are linked in their fixed
// order; the game's enumeration constants and the two shield material
// variables become script globals. Natives whose owners the game does not
// have yet are not linked; the base script does not declare them, and one
// that it declares without a native fails the link check that follows.
#pragma once

#include <vector>

namespace qlr {
class ScriptModule;
}

class ScriptBinding {
public:
    struct Constant {
        const char* name;
        int value;
    };

    // Works on the module given (the engine's script context).
    static void BindGameClasses(qlr::ScriptModule* module);
    // The 189 constants in the order they are declared.
    static const std::vector<Constant>& Constants();
};
