// The image sets a layout names load as the game reads the layout, each
// from "gui/imagesets/<name>.xml"; a name that is not plain (a path) or a
// set that does not load leaves a warning and the layout still loads.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/Shell/LayoutFiles.h"
#include "game_widget_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace gamewidgettest;

struct LayoutImageSets : GameWidgetFixture {
    void WriteSet(const std::string& file, const std::string& name)
    {
        WriteTexture("gui/imagesets/" + file + ".tga", 16, 16);
        WriteData("gui/imagesets/" + file + ".xml",
                  "<Imageset Imagefile=\"" + file + ".tga\" Name=\"" + name +
                      "\"><Image Name=\"Dot\" XPos=\"0\" YPos=\"0\" Width=\"16\" Height=\"16\"/></Imageset>");
    }
    // A layout of one image that names the sets given.
    WidgetSource* Load(const std::string& sets)
    {
        WriteData("gui/layouts/test.layout", "<?xml version=\"1.0\" ?>\n<layout>" + sets +
                                                 "<widget class=\"ImageWidget\" name=\"Dot\">" +
                                                 P("size", "16 16") + "</widget></layout>\n");
        return LoadLayoutFile(manager, "gui/layouts/test.layout");
    }
};

} // namespace

TEST_F(LayoutImageSets, TheSetsALayoutNamesLoadFromTheImageSetFolder)
{
    WriteSet("dots", "Dots");
    // Outside the folder, for a name that would climb out of it.
    WriteData("gui/outside.xml", "<Imageset Imagefile=\"imagesets/dots.tga\" Name=\"Outside\"></Imageset>");
    struct Case {
        const char* what;
        const char* sets;
        const char* loaded;
        int warnings;
    } cases[] = {
        {"none named", "", nullptr, 0},
        {"a set of the folder", "<imageset name=\"dots\"/>", "Dots", 0},
        {"a set that is not there", "<imageset name=\"missing\"/>", nullptr, 1},
        {"a path", "<imageset name=\"../outside\"/>", nullptr, 1},
        {"no name", "<imageset/>", nullptr, 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        WidgetSource* layout = Load(c.sets);
        ASSERT_NE(layout, nullptr) << c.what << ": the layout loads whatever its sets do";
        delete layout;
        if (c.loaded)
            EXPECT_NE(manager->FindImageSet(CStr(c.loaded)), nullptr) << c.what;
        int warnings = 0;
        for (const std::string& line : log.lines)
            warnings += line.rfind("3 !!! Layout 'gui/layouts/test.layout'", 0) == 0;
        EXPECT_EQ(warnings, c.warnings) << c.what;
    }
    EXPECT_EQ(manager->FindImageSet(CStr("Outside")), nullptr);
}
