// Turns lines typed into the engine's console into script actions: the first
// word names a global variable (shown, or set from the next word) or a
// function (called with the following words as arguments) of the script
// context's modules.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class CParser;
class ScriptContext;
class ScriptModule;

class QLR_API ScriptConsoleHandler {
public:
    QLR_MEMORY_OPERATORS

    // Event type of the console widget's lines.
    static constexpr int CONSOLE_EVENT = 20007;

    ScriptConsoleHandler() = default;
    explicit ScriptConsoleHandler(ScriptContext* context) : m_pScript(context) {}
    ScriptConsoleHandler(const ScriptConsoleHandler&) = default;
    ScriptConsoleHandler& operator=(const ScriptConsoleHandler&) = default;
    virtual ~ScriptConsoleHandler() = default;

    // One console line: 1 when the context's own module took it, 0 otherwise
    // (also when another module of the context took it).
    int HandleLine(const char* text);

protected:
    // The parser's current token is the command word; true when the module
    // knew it.
    bool ProcessCommand(CParser& parser, ScriptModule* module);

    ScriptContext* m_pScript = nullptr;
};

} // namespace qlr
