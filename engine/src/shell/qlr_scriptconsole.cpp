#include "shell/qlr_scriptconsole.h"

#include "common/qlr_strings.h"
#include "files/qlr_tparser.h"
#include "core/qlr_services.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptvalue.h"
#include "shell/qlr_log.h"

namespace qlr {

namespace {

// Bare words given to string variables count as quoted strings.
bool SetFromToken(Variable* variable, const TToken& token)
{
    TToken value = token;
    if (variable->GetVType() == VT_STRING)
        value.type = TT_QSTRING;
    return variable->Set(&value, &variable->value, 0);
}

} // namespace

int ScriptConsoleHandler::HandleEvent(const Event& event)
{
    if (event.GetTypeID() != CONSOLE_EVENT)
        return 0;
    return HandleLine(static_cast<const ConsoleEvent&>(event).m_pText);
}

int ScriptConsoleHandler::HandleLine(const char* text)
{
    if (!m_pScript || !text)
        return 0;
    EParser parser;
    parser.Parse(CStr("console"), text, static_cast<int>(qlr::strlen(text)));
    if (parser.GetNumLines() == 0 || parser.GetLine(0)->numTokens == 0)
        return 0;
    parser.BeginLine(0);
    if (ProcessCommand(parser, m_pScript))
        return 1;
    for (uint i = 0; i < m_pScript->GetNumModules(); ++i) {
        ScriptModule* module = m_pScript->GetModule(i);
        if (!module)
            continue;
        parser.BeginLine(0);
        if (ProcessCommand(parser, module))
            break;
    }
    return 0;
}

bool ScriptConsoleHandler::ProcessCommand(CParser& parser, ScriptModule* module)
{
    const TToken* word = parser.GetCurrentTokenPtr();
    if (!word || !module)
        return false;

    Variable* variable = module->GetVariable(word->text);
    if (!variable)
        return CallFunction(parser, module, word->text);
    if (parser.NextToken(false) && !SetFromToken(variable, *parser.GetCurrentTokenPtr())) {
        LogF(0, "Can't set variable");
        return true;
    }
    char value[1024];
    FormatScriptValue(variable, value, sizeof value, false);
    // The value is shown as it stands: a '%' in it is not a format.
    LogF(0, "%s", value);
    return true;
}

bool ScriptConsoleHandler::CallFunction(CParser& parser, ScriptModule* module, const char* name)
{
    const int index = module->GetFunctionIndex(name);
    if (index < 0)
        return false;
    Funct* function = module->GetGlobalFunctions()[static_cast<uint>(index)];
    if (!function)
        return false;
    // The following words set the parameters in order.
    for (uint i = 0; i < function->GetNumParameters() && parser.NextToken(false); ++i) {
        Variable* parameter = function->GetVariable(i);
        if (!parameter || !SetFromToken(parameter, *parser.GetCurrentTokenPtr())) {
            LogF(0, "Can't set variable");
            return true;
        }
    }
    module->TCall(index + 1, nullptr);
    return true;
}

} // namespace qlr
