#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "support/engine_fixture.h"
#include "support/render_fixture.h"

using namespace qlr;

namespace {

using EnginePtr = std::unique_ptr<TestEngine, EngineDeleter>;

class SettingsModule : public Module {
public:
    int calls = 0;
    TiXmlElement* root = nullptr;
    bool OnChangeSettings(SettingsElement* element) override
    {
        ++calls;
        root = TiXmlElement::From(element);
        return true;
    }
};

void WriteFile(const std::string& path, const char* text)
{
    std::ofstream(path) << text;
}

} // namespace

TEST(Settings, NewDocumentAndElements)
{
    EnginePtr engine(new TestEngine());
    TiXmlElement* root = engine->GetSettings()->RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "config");
    EXPECT_STREQ(root->Attribute("version", "").cstr(), "1.0");

    TiXmlElement* video = engine->GetSettingsElement(CStr("video"));
    ASSERT_NE(video, nullptr);
    // The element is the root's one "video" child: it is found, not created
    // again, and what is set on it is what the root's child shows.
    ASSERT_NE(video->Parent(), nullptr);
    EXPECT_STREQ(video->Parent()->Value(), "config");
    TiXmlElement* again = engine->GetSettingsElement(CStr("video"));
    ASSERT_NE(again, nullptr);
    int videos = 0;
    for (TiXmlElement* e = root->FirstChildElement("video"); e; e = e->NextSiblingElement("video"))
        ++videos;
    EXPECT_EQ(videos, 1);
    again->SetAttribute("probe", "found");
    EXPECT_STREQ(video->Attribute("probe", "").cstr(), "found");
    EXPECT_STREQ(root->FirstChildElement("video")->Attribute("probe", "").cstr(), "found");
    EXPECT_TRUE(video->NoChildren());
}

// Load, change, save, reload: what a change writes survives the round trip.
TEST(Settings, RoundTrip)
{
    TempFolder folder;
    const std::string path = folder.File("vhsettings.xml");
    WriteFile(path, "<config version=\"1.0\"><video screenwidth=\"1280\" screenheight=\"720\" gamma=\"20\"/>"
                    "<gamemode start=\"menu\"/></config>");
    struct Case {
        const char* element;
        const char* attribute;
        const char* value;
    } cases[] = {
        {"video", "gamma", "60"},
        {"video", "fullscreen", "1"},
        {"controls", "mousespeed", "7"}, // an element that did not exist
        {"gamemode", "start", "campaign"},
    };
    for (const Case& c : cases) {
        EnginePtr engine(new TestEngine());
        ASSERT_TRUE(engine->LoadSettings(path)) << c.attribute;
        engine->GetSettingsElement(CStr(c.element))->SetAttribute(c.attribute, c.value);
        engine->ChangeSettings();
        EXPECT_EQ(engine->GetUnsavedChanges(), 1u);
        engine->SaveSettings();
        EXPECT_EQ(engine->GetUnsavedChanges(), 0u);

        EnginePtr reloaded(new TestEngine());
        ASSERT_TRUE(reloaded->LoadSettings(path));
        EXPECT_STREQ(reloaded->GetSettingsElement(CStr(c.element))->Attribute(c.attribute, "").cstr(), c.value)
            << c.element << "." << c.attribute;
        EXPECT_STREQ(reloaded->GetSettings()->RootElement()->Attribute("version", "").cstr(), "1.0");
    }
    // Every change is still there at the end, and "gamma" kept its value.
    EnginePtr last(new TestEngine());
    ASSERT_TRUE(last->LoadSettings(path));
    EXPECT_STREQ(last->GetSettingsElement(CStr("video"))->Attribute("gamma", "").cstr(), "60");
    EXPECT_STREQ(last->GetSettingsElement(CStr("video"))->Attribute("screenwidth", "").cstr(), "1280");
    EXPECT_STREQ(last->GetSettingsElement(CStr("controls"))->Attribute("mousespeed", "").cstr(), "7");
}

// Changes pending at Destroy are saved.
TEST(Settings, DestroySavesPendingChanges)
{
    TempFolder folder;
    const std::string path = folder.File("settings.xml");
    WriteFile(path, "<config version=\"1.0\"/>");
    {
        EnginePtr engine(new TestEngine());
        ASSERT_TRUE(engine->LoadSettings(path));
        engine->GetSettingsElement(CStr("video"))->SetAttribute("vsync", "0");
        engine->ChangeSettings();
    }
    EnginePtr reloaded(new TestEngine());
    ASSERT_TRUE(reloaded->LoadSettings(path));
    EXPECT_STREQ(reloaded->GetSettingsElement(CStr("video"))->Attribute("vsync", "").cstr(), "0");
}

// Gamma to brightness: gamma / 2 (truncated toward zero) + 50, clamped.
TEST(Settings, GammaToBrightness)
{
    struct Case {
        const char* gamma; // null: attribute missing
        int brightness;
    } cases[] = {{"100", 100}, {"-100", 0}, {"51", 75}, {nullptr, 75}, {"-7", 47}, {"250", 100}, {"abc", 50}};
    for (const Case& c : cases) {
        EnginePtr engine(new TestEngine());
        engine->SetRuntimeMode(true);
        IRenderer* render = render_fixture::NewRenderer(1280, 720, 1);
        ASSERT_NE(render, nullptr);
        engine->InsertModule(render);
        TiXmlElement* video = engine->GetSettingsElement(CStr("video"));
        video->SetAttribute("screenwidth", "1280");
        video->SetAttribute("screenheight", "720");
        if (c.gamma)
            video->SetAttribute("gamma", c.gamma);
        engine->ChangeSettings();
        EXPECT_EQ(render_fixture::RampBrightness(render->GetDXDevice()), c.brightness)
            << (c.gamma ? c.gamma : "(missing)");
        EXPECT_STREQ(video->Attribute("gamma", "").cstr(), c.gamma ? c.gamma : "50");
        EXPECT_EQ(engine->resizes, "");
    }
}

// Which video attributes resize the renderer.
TEST(Settings, VideoChangesResize)
{
    struct Case {
        const char* attributes; // the video element's attributes
        bool runtime;
        const char* resizes;
    } cases[] = {
        {"screenwidth=\"1280\" screenheight=\"720\"", true, ""},
        {"screenwidth=\"1920\" screenheight=\"1080\"", true, "1920x1080 w v;"},
        {"screenwidth=\"1280\" screenheight=\"720\" vsync=\"0\"", true, "1280x720 w -;"},
        {"screenwidth=\"1280\" screenheight=\"720\" vsync=\"yes\"", true, ""},
        {"screenwidth=\"1280\" screenheight=\"720\" fullscreen=\"1\"", true, "1280x720 f v;"},
        {"screenwidth=\"1280\" screenheight=\"720\" fullscreen=\"0\"", true, ""},
        {"screenwidth=\"1280\" screenheight=\"720\" fullscreen=\"2\"", true, ""},
        {"screenwidth=\"1920\" screenheight=\"1080\" vsync=\"0\"", false, ""}, // editor mode
    };
    TempFolder folder;
    for (const Case& c : cases) {
        std::string path = folder.File("video.xml");
        WriteFile(path, (std::string("<config version=\"1.0\"><video ") + c.attributes + "/></config>").c_str());
        EnginePtr engine(new TestEngine());
        ASSERT_TRUE(engine->LoadSettings(path));
        engine->SetRuntimeMode(c.runtime);
        IRenderer* render = render_fixture::NewRenderer(1280, 720, 1);
        ASSERT_NE(render, nullptr);
        engine->InsertModule(render);
        auto* module = new SettingsModule();
        engine->InsertModule(module);
        engine->ChangeSettings();
        EXPECT_EQ(engine->resizes, c.resizes) << c.attributes;
        EXPECT_EQ(module->calls, 1); // every module, in both modes
        // The module was handed the settings' root: a mark set on what it got
        // shows on the document's root.
        ASSERT_NE(module->root, nullptr);
        module->root->SetAttribute("probe", "seen");
        EXPECT_STREQ(engine->GetSettings()->RootElement()->Attribute("probe", "").cstr(), "seen");
        // The renderer starts with a linear ramp (50); only runtime mode
        // applies the settings' gamma.
        EXPECT_EQ(render_fixture::RampBrightness(render->GetDXDevice()), c.runtime ? 75 : 50);
    }
}
