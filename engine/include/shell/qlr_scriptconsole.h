// Turns lines typed into the engine's console into script actions: the first
// word names a global variable of the script context's modules, shown as its
// value text, or set from the next word; or it names a global function of a
// module, whose parameters the following words set before it runs in a new
// script thread. The game registers the handler with
// the engine, which hands it every console line as a "ConsoleEvent".
#pragma once
#include "core/qlr_item.h"

namespace qlr {

class CParser;
class Engine;
class ScriptContext;
class ScriptModule;

class QLR_API ScriptConsoleHandler : public EventHandler {
public:
    QLR_MEMORY_OPERATORS

    // Event type of the console widget's lines.
    static constexpr uint CONSOLE_EVENT = TYPEID_CONSOLEEVENT;

    ScriptConsoleHandler() = default;
    ScriptConsoleHandler(Engine* engine, ScriptContext* context) : m_pEngine(engine), m_pScript(context) {}
    ScriptConsoleHandler(const ScriptConsoleHandler&) = default;
    ScriptConsoleHandler& operator=(const ScriptConsoleHandler&) = default;
    ~ScriptConsoleHandler() override = default;

    // Takes only console events; answers as HandleLine.
    int HandleEvent(const Event& event) override;
    // One console line: 1 when the context's own module took it, 0 otherwise
    // (also when another module of the context took it).
    int HandleLine(const char* text);

    Engine* GetEngine() const { return m_pEngine; }
    ScriptContext* GetScriptContext() const { return m_pScript; }

protected:
    // The parser's current token is the command word; true when the module
    // knew it.
    bool ProcessCommand(CParser& parser, ScriptModule* module);
    // The module's own global function of that name, its parameters set
    // from the following tokens, runs; false when the module has none.
    bool CallFunction(CParser& parser, ScriptModule* module, const char* name);

    Engine* m_pEngine = nullptr;
    ScriptContext* m_pScript = nullptr;
};

} // namespace qlr
