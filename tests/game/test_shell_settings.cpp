#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ZeveDed/Shell/Profiles.h"
#include "ZeveDed/Shell/SettingsReads.h"
#include "common/qlr_stream.h"
#include "files/qlr_xml.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

using namespace qlr;
namespace fs = std::filesystem;

namespace {
struct Settings {
    explicit Settings(const std::string& text)
    {
        CBufferInputStream input(text.data(), static_cast<int>(text.size()));
        EXPECT_TRUE(doc.LoadFile(input));
    }
    TiXmlElement* Root() { return doc.RootElement(); }
    TiXmlElement* Get(const char* name) { return Root()->FirstChildElement(name); }
    TiXmlDocument doc;
};
} // namespace

TEST(GameSettings, GameModeAndDatabaseSources)
{
    Settings s("<config><gamemode start=\"nosplash\" run=\"\"/><database/></config>");
    EXPECT_TRUE(GameModeForcesNoSplash(s.Get("gamemode")));
    EXPECT_EQ(ReadGameModeWord(s.Get("gamemode"), "beta"), "beta");
    EXPECT_EQ(ReadGameModeWord(s.Get("gamemode"), nullptr), "full");
    DatabaseSettings db = ReadDatabaseSettings(s.Get("database"), nullptr, nullptr);
    EXPECT_TRUE(db.localDatabase);
    EXPECT_TRUE(db.localStrategicData);
    EXPECT_TRUE(db.forcePreload);

    Settings other("<config><gamemode start=\"menu -load x\" run=\"preview\"/>"
                   "<database localdb=\"false\" localstrat=\"0\" forcepreload=\"0\"/></config>");
    // Only "nosplash" may be forced by the settings.
    EXPECT_FALSE(GameModeForcesNoSplash(other.Get("gamemode")));
    EXPECT_EQ(ReadGameModeWord(other.Get("gamemode"), "beta"), "preview");
    db = ReadDatabaseSettings(other.Get("database"), nullptr, nullptr);
    EXPECT_FALSE(db.localDatabase);
    EXPECT_FALSE(db.localStrategicData);
    EXPECT_FALSE(db.forcePreload);
    db = ReadDatabaseSettings(other.Get("database"), "1", "1");
    EXPECT_TRUE(db.localDatabase);
    EXPECT_TRUE(db.localStrategicData);
}

TEST(GameSettings, VideoSizeNeedsBothSaneValues)
{
    struct Case {
        const char* video;
        bool windowed;
        int width, height;
    } cases[] = {
        {"<video fullscreen=\"0\" screenwidth=\"800\" screenheight=\"600\"/>", true, 800, 600},
        {"<video fullscreen=\"1\" screenwidth=\"800\"/>", false, 1280, 720},
        {"<video fullscreen=\"\" screenwidth=\"-1\" screenheight=\"600\"/>", false, 1280, 720},
        {"<video fullscreen=\"x\" screenwidth=\"99999999\" screenheight=\"600\"/>", false, 1280, 720},
    };
    for (const Case& c : cases) {
        Settings s(std::string("<config>") + c.video + "</config>");
        const VideoSettings v = ReadVideoSettings(s.Get("video"));
        EXPECT_EQ(v.windowed, c.windowed) << c.video;
        EXPECT_EQ(v.width, c.width) << c.video;
        EXPECT_EQ(v.height, c.height) << c.video;
    }
}

TEST(GameSettings, MiscAddsEnglishAndFallsBackToTheFirstLanguage)
{
    Settings s("<config/>");
    LogCapture log;
    MiscSettings misc = ApplyMiscSettings(s.Root());
    ASSERT_EQ(misc.languages.size(), 1u);
    EXPECT_EQ(misc.languages[0], "English");
    EXPECT_EQ(misc.selectedLanguage, 0);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0],
              "4 Cannot find any language from section <misc> in vhsettings.xml, using English as default");
    EXPECT_STREQ(s.Get("misc")->Attribute("subtitles", "").cstr(), "0");
    EXPECT_STREQ(s.Get("misc")->Attribute("currlanguage", "").cstr(), "English");
    log.lines.clear();
    EXPECT_EQ(ApplyMiscSettings(s.Root()).languages.size(), 1u);
    EXPECT_TRUE(log.lines.empty());

    Settings other("<config><misc currlanguage=\"Klingon\" subtitles=\"1\"><language name=\"Deutsch\"/>"
                   "<language name=\"\"/><language name=\"English\"/></misc>"
                   "<controls joypadpreferred=\"1\" preset=\"3\"/></config>");
    misc = ApplyMiscSettings(other.Root());
    ASSERT_EQ(misc.languages.size(), 2u);
    EXPECT_EQ(misc.selectedLanguage, 0);
    EXPECT_TRUE(misc.subtitles);
    EXPECT_TRUE(misc.joypadPreferred);
    EXPECT_FALSE(misc.joypadHints);
    EXPECT_EQ(misc.controlsPreset, 3);
}

TEST(GameSettings, TheDeveloperActionsAreOnOnlyWhenTheSettingSaysSo)
{
    const struct Case {
        const char* config;
        bool on;
    } cases[] = {
        {"<config/>", false},
        {"<config><misc/></config>", false},
        {"<config><misc developeractions=\"0\"/></config>", false},
        {"<config><misc developeractions=\"yes\"/></config>", false},
        {"<config><misc developeractions=\"1\"/></config>", true},
    };
    for (const Case& c : cases) {
        Settings s(c.config);
        LogCapture log;
        EXPECT_EQ(ApplyMiscSettings(s.Root()).developerActions, c.on) << c.config;
    }
    // A missing switch is not written into the settings.
    Settings plain("<config/>");
    ApplyMiscSettings(plain.Root());
    EXPECT_STREQ(plain.Get("misc")->Attribute("developeractions", "absent").cstr(), "absent");
}

TEST(GameProfiles, NamesFollowTheRule)
{
    for (const char* good : {"Player", "a", "Jo Smith_2", "0123456789abcdef"})
        EXPECT_TRUE(IsSafeProfileName(good)) << good;
    for (const char* bad : {"", "..", "../etc", "a/b", "0123456789abcdefg", "x\ty", "n\xc3\xa4me", "$profile"})
        EXPECT_FALSE(IsSafeProfileName(bad)) << bad;
    Settings s("<config><misc profile=\"../../outside\"/></config>");
    EXPECT_EQ(ReadSettingsProfile(s.Root()), "");
    EXPECT_FALSE(SetSettingsProfile(s.Root(), "../x"));
    EXPECT_TRUE(SetSettingsProfile(s.Root(), "Second"));
    EXPECT_EQ(ReadSettingsProfile(s.Root()), "Second");
    EXPECT_TRUE(IsSafeProfileName(GetUserName()));
}

TEST(GameProfiles, ListCreateAndChooseTheStartProfile)
{
    TempFolder folder;
    const std::string root = folder.Path() + "/profiles";
    fs::create_directories(root);
    fs::create_directories(folder.Path() + "/target");
    EXPECT_TRUE(CreateProfile(root, "First"));
    EXPECT_FALSE(CreateProfile(root, "../Escape"));
    EXPECT_FALSE(fs::exists(folder.Path() + "/Escape"));
    std::ofstream(root + "/notes.txt") << "x";
    fs::create_symlink(folder.Path() + "/target", root + "/Linked");
    const std::vector<std::string> names = ListProfiles(root);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "First");
    EXPECT_TRUE(ProfileExists(root, "first"));
    EXPECT_FALSE(ProfileExists(root, "Linked"));

    Settings chosen("<config><misc profile=\"First\"/></config>");
    EXPECT_EQ(SelectStartProfile(root, chosen.Root()), "First");
    Settings gone("<config><misc profile=\"Deleted\"/></config>");
    EXPECT_EQ(SelectStartProfile(root, gone.Root()), GetUserName());
}

TEST(GameProfiles, DeleteStaysBelowTheRootAndFollowsNoLinks)
{
    TempFolder folder;
    const std::string root = folder.Path() + "/profiles";
    const std::string outside = folder.Path() + "/outside";
    fs::create_directories(root + "/Victim/saves");
    fs::create_directories(outside);
    std::ofstream(outside + "/keep.txt") << "keep";
    std::ofstream(root + "/Victim/saves/a.save") << "a";
    fs::create_symlink(outside, root + "/Victim/link");

    EXPECT_FALSE(DeleteProfile(root, root));
    EXPECT_FALSE(DeleteProfile(root, root + "/.."));
    EXPECT_FALSE(DeleteProfile(root, root + "/Victim/../../outside"));
    EXPECT_FALSE(DeleteProfile(root, root + "/Victim/link"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));

    EXPECT_TRUE(DeleteProfile(root, root + "/Victim"));
    EXPECT_FALSE(fs::exists(root + "/Victim"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    EXPECT_TRUE(fs::exists(root));
}
