#include "ZeveDed/Cutscene/CutsceneScriptErrorHandler.h"

#include "core/qlr_logseam.h"

void CutsceneScriptErrorHandler::ScriptError(const char*, const char*, int line, const char* message)
{
    ++m_errors;
    qlr::LogSeamF(4, "%s in cutscene script %s, line %d", message ? message : "", m_function.c_str(), line - 2);
}
