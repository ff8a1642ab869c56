// Tests over the AI script module: the data root's AI.c is written from the
// test's own text and loaded. The AI world a test makes goes before the
// module is released (its objects hold script instances).
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "scriptapi/scriptapi_fixture.h"
#include "support/ai_layers.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "AILib/AIScriptSetUp.h"

namespace ai_script_test {

class AIScriptFixture : public qlr_test::ScriptAPITest {
protected:
    // Writes AI.c and loads the module; false when it does not compile.
    bool LoadScripts(const std::string& text, tideai::AIGameNatives* game = nullptr)
    {
        fsfix::Write(folder.File("data/scripts/AI.c"), text);
        return tideai::InitAIScripts(context, context, game);
    }
    void TearDown() override
    {
        ai.reset();
        tideai::ReleaseAIScripts();
        ScriptAPITest::TearDown();
    }
    static qlr::ScriptModule* Module() { return tideai::GetAIScriptModule(); }
    std::string LogText() const
    {
        std::string text;
        for (const std::string& line : log.lines)
            text += line + "\n";
        return text;
    }
    static qlr::Variable* Global(const char* name) { return Module()->GetVariable(name); }
    static qlr::IVariable* Elements(const char* name) { return static_cast<qlr::IVariable*>(Global(name)->value.p); }

    LogCapture log;
    std::unique_ptr<ailayers::AIWorld> ai;
};

} // namespace ai_script_test
