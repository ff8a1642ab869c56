// The errors of a cutscene's script actions: each names the event function
// being compiled and the line of the action's body (line 1 is the body's
// first line; the generated source puts the body on its third line).
#pragma once

#include <string>

#include "world/qlr_gamescript.h"

class CutsceneScriptErrorHandler : public qlr::GameScriptErrorHandler {
public:
    void SetFunction(const char* name) { m_function = name ? name : ""; }
    void ScriptError(const char* entity, const char* script, int line, const char* message) override;
    unsigned GetErrorCount() const { return m_errors; }

private:
    std::string m_function;
    unsigned m_errors = 0;
};
