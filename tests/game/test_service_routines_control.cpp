// Small routines of the camera and control code that other parts call.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/Cutscene/CutsceneScriptErrorHandler.h"
#include "support/log_capture.h"

TEST(ControlServiceRoutines, CutsceneErrorsNameTheActionsOwnLine)
{
    // The generated source puts an action's body on its third line: the
    // parser's line 12 is the body's line 10.
    struct Case {
        int parserLine, shownLine;
    } cases[] = {{12, 10}, {3, 1}, {2, 0}};
    CutsceneScriptErrorHandler handler;
    handler.SetFunction("Cutscene_Intro_Event0");
    LogCapture log;
    for (const Case& c : cases)
        handler.ScriptError("entity", "script", c.parserLine, "Unknown identifier 'x'");
    ASSERT_EQ(log.lines.size(), 3u);
    for (size_t i = 0; i < log.lines.size(); ++i)
        EXPECT_EQ(log.lines[i], "4 Unknown identifier 'x' in cutscene script Cutscene_Intro_Event0, line " +
                                    std::to_string(cases[i].shownLine));
    EXPECT_EQ(handler.GetErrorCount(), 3u);
}
