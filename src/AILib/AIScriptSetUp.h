// The AI script module: "scripts/AI.c" compiled into a module of its own
// whose parent is the game's script module, with the AI's native-backed
// script classes declared before the script ("CombatSolverBase" to
// "FightGroup", each open for the script to give its body), the global
// "AI_VISUAL_GLOBAL" (int, 261), the natives of the AI's script classes and
// its global functions, and one instance of every behaviour class (a class
// that inherits "Behavior", not "Behavior" itself) in the AI manager's
// behaviour registry.
//
// The module is process-wide: it lives until the next set-up (which
// releases a module that compiled first) or ReleaseAIScripts. A module that
// did not compile stays made and unbound; the next set-up makes a new one
// beside it. The natives are bound without the link check: a native whose
// class or function lands later stays unlinked, and the set-up logs how
// many of the binding table's natives are linked. Every method index the
// AI's native code keeps (AIScriptMethod) is forgotten when the module is
// made again. Should the module go with its script context before it is
// released, the set-up forgets it (its classes tell). Main thread only.
#pragma once

#include <string>
#include <vector>

namespace qlr {
class QuellarScriptContext;
class ScriptModule;
} // namespace qlr

namespace tideai {

class AIGameNatives;

// The binding table's natives after a set-up: how many are linked, and
// the names of the others ("Class.Method" or the function's name) in the
// table's order.
struct AIScriptNativeCounts {
    static constexpr int kMethods = 161;
    static constexpr int kFunctions = 23;
    int linkedMethods = 0;
    int linkedFunctions = 0;
    std::vector<std::string> unlinked;
};

// The set-up on the context, under the game's module (the context itself
// when null); the game binds its natives through game (may be null).
// False, with nothing bound, when the module cannot be made or the script
// does not compile.
bool InitAIScripts(qlr::QuellarScriptContext* context, qlr::ScriptModule* gameModule, AIGameNatives* game);
// The module the last set-up made; null before, and once released.
qlr::ScriptModule* GetAIScriptModule();
// Whether that module compiled.
bool IsAIScriptModuleCompiled();
// The fourteen native-backed classes, in order, into the module.
void RegisterAIScriptClasses();
// The game's natives (through game), then the binding table's natives of
// the AI library in the table's order, then the global functions; the
// counts are taken and logged.
void LinkAIScriptNatives(AIGameNatives* game);
const AIScriptNativeCounts& GetAIScriptNativeCounts();
// The behaviour registry is emptied and the module released; nothing
// without one.
void ReleaseAIScripts();

} // namespace tideai
