// The game's dialog player over the data root's subtitles layout and the
// engine's sound system on the null device: a line plays the sound its key
// resolves to ("dialogs/key", or the key's string-table group and the
// key), runs while that sound plays and then for its duration (at least
// two seconds without a sound, one second for a duration of 0), and starts
// its speaker's lip-sync; the dialog serial of an earlier line stops
// playing once a later one starts; with the subtitles off a line is heard
// but not shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Characters/LipsyncPlayer.h"
#include "ZeveDed/HUD/HudDialogPlayer.h"
#include "bridge_fixture.h"
#include "character_fixture.h"
#include "files/qlr_stringtable.h"
#include "lipsync_fixture.h"
#include "sound/qlr_soundshadercollection.h"
#include "support/tick_sound_system.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetmanager.h"

namespace {

// A speaker the test names, with the lip-sync player of its face (none for
// a speaker without one).
struct Speaker {
    std::string name;
    qlr::Entity* entity = nullptr;
    game::LipsyncPlayer* speech = nullptr;
};

struct DialogAnswers {
    qlr::IWidgetManager* widgets = nullptr;
    bool subtitles = true;
    std::vector<Speaker> speakers;
    int serial = 0;
};

class FixedDialogHost : public DialogPlayerHost {
public:
    explicit FixedDialogHost(DialogAnswers& answers) : m_answers(answers) {}
    qlr::IWidgetManager* GetWidgets() const override { return m_answers.widgets; }
    bool AreSubtitlesOn() const override { return m_answers.subtitles; }
    std::string GetEntityName(const qlr::Entity* entity) const override
    {
        for (const Speaker& s : m_answers.speakers)
            if (s.entity == entity)
                return s.name;
        return "";
    }
    qlr::Entity* FindEntity(const std::string& name, bool inStrategyWorld) const override
    {
        for (const Speaker& s : m_answers.speakers)
            if (!inStrategyWorld && s.name == name)
                return s.entity;
        return nullptr;
    }
    bool IsInStrategyWorld(const qlr::Entity*) const override { return false; }
    int NextDialogSerial() override { return ++m_answers.serial; }
    qlr::RichTextWidget::TagTranslator* GetTagTranslator() const override { return nullptr; }
    game::LipsyncPlayer* GetSpeech(qlr::Entity* entity) const override
    {
        for (const Speaker& s : m_answers.speakers)
            if (s.entity == entity)
                return s.speech;
        return nullptr;
    }

private:
    DialogAnswers& m_answers;
};

class DialogPlayerTest : public character_test::CharacterTest {
protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        Write(HudDialogPlayer::LAYOUT, bridge_test::ReadDataRoot(HudDialogPlayer::LAYOUT));
        // Two dialog sounds of the quarter-second tick: an unknown key's
        // and that of a key in the string table's group "voices".
        ASSERT_TRUE(sounds.Start(folder.File("data")));
        Write("sounds/dialogs.h", "sound \"dialogs/hello\"\n{\n  \"fx/tick\"\n  type ambient\n}\n"
                                  "sound \"voices/grouped\"\n{\n  \"fx/tick\"\n  type ambient\n}\n");
        shaders.reset(sounds->LoadShaderSources(qlr::CStr("sounds/dialogs.h")));
        ASSERT_TRUE(shaders && sounds->LoadShaders(shaders.get()));
        sounds->SetCurrent();

        table = qlr::CreateStringTable(false);
        const int root = table->AddContainer("root", -1);
        table->AddString(table->AddContainer("voices", root), "grouped", u"Grouped", nullptr);
        widgets.reset(dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(table, 1280, 720)));
        ASSERT_NE(widgets, nullptr);
        answers.widgets = widgets.get();

        // Both sounds name the sample "fx/tick": their lines' lip-sync is
        // "fx/tick.anno"; a line without a sound has none.
        definitions.push_back(lipsync_test::Define(Manager(), "fx/tick.anno", {{"AA", {{0, 2000, 1.0f}}}}));
        hero = Spawn(LoadModel(Soldier({"aa"}), "models/hero.xob"));
        villain = Spawn(LoadModel(Soldier({"aa"}), "models/villain.xob"));
        answers.speakers = {{"Hero", hero, &heroSpeech}, {"Villain", villain, &villainSpeech}};
        player = std::make_unique<HudDialogPlayer>(std::make_unique<FixedDialogHost>(answers));
        ASSERT_TRUE(player->IsLoaded()) << LogText();
    }
    void TearDown() override
    {
        player.reset();
        heroSpeech.Reset();
        villainSpeech.Reset();
        for (qlr::LipsyncDef* def : definitions)
            def->Release(true);
        widgets.reset();
        qlr::ReleaseRef(table);
        shaders.reset();
        CharacterTest::TearDown();
    }
    bool Shown() const { return player->IsVisible() && player->GetLayoutRoot()->IsVisible(); }

    TickSoundSystem sounds;
    std::unique_ptr<qlr::SoundShaderCollection> shaders;
    qlr::StringTable* table = nullptr;
    std::unique_ptr<qlr::IWidgetManager> widgets;
    DialogAnswers answers;
    std::vector<qlr::LipsyncDef*> definitions;
    qlr::Entity* hero = nullptr;
    qlr::Entity* villain = nullptr;
    game::LipsyncPlayer heroSpeech;
    game::LipsyncPlayer villainSpeech;
    std::unique_ptr<HudDialogPlayer> player;
};

} // namespace

// The key's sound decides how the line runs: a line whose sound plays waits
// for the end of that sound (the end of another one leaves it), then stays
// for its duration; a line without a sound (no shader, no scene, or a key
// whose path is refused) stays at least two seconds from its start.
TEST_F(DialogPlayerTest, ALineRunsWhileItsSoundPlaysThenForItsDuration)
{
    const struct {
        const char* name;
        const char* text;
        int scene;
        float duration;
        bool sounded;
        float timed;
        bool refused;
    } cases[] = {
        {"an unknown key plays dialogs/key", "#hello", 0, 0.0f, true, 100.0f, false},
        {"a key of the group voices plays voices/key", "#grouped", 0, 350.0f, true, 350.0f, false},
        {"no such sound", "#missing", 0, 50.0f, false, 200.0f, false},
        {"no such sound, duration 0", "#missing", 0, 0.0f, false, 200.0f, false},
        {"no such sound, a long line", "#missing", 0, 500.0f, false, 500.0f, false},
        {"no scene", "#hello", -1, 0.0f, false, 200.0f, false},
        {"a key leading out of the data root", "#../../etc/passwd", 0, 0.0f, false, 200.0f, true},
    };
    auto refusals = [this]() {
        std::size_t count = 0;
        for (const std::string& line : Logged(3))
            count += line.rfind("!!! Dialog ", 0) == 0 ? 1 : 0;
        return count;
    };
    for (const auto& c : cases) {
        const std::size_t before = refusals();
        const int sound = player->Play(c.text, nullptr, HudDialogPlayer::MODE_INGAME, c.scene, c.duration, true);
        EXPECT_EQ(sound != 0, c.sounded) << c.name;
        EXPECT_EQ(refusals() - before, c.refused ? 1u : 0u) << c.name;
        EXPECT_EQ(player->GetSubtitle(), c.text) << c.name;
        EXPECT_TRUE(Shown()) << c.name;
        const int serial = player->GetSerial();
        if (c.sounded) {
            EXPECT_EQ(player->GetState(), HudDialogPlayer::STATE_SOUND) << c.name;
            EXPECT_TRUE(player->IsPlaying(sound)) << c.name;
            player->Update(5.0f);
            EXPECT_EQ(player->GetState(), HudDialogPlayer::STATE_SOUND) << c.name << ": waits for its sound";
            player->OnSoundEnd(static_cast<unsigned>(sound) + 1);
            EXPECT_EQ(player->GetState(), HudDialogPlayer::STATE_SOUND) << c.name << ": another sound ended";
            ASSERT_TRUE(sounds->EndSound(static_cast<unsigned>(sound))) << c.name;
            EXPECT_FALSE(player->IsPlaying(sound)) << c.name;
        }
        EXPECT_EQ(player->GetState(), HudDialogPlayer::STATE_TIMED) << c.name;
        EXPECT_FLOAT_EQ(player->GetDuration(), c.timed) << c.name;
        // A hundredth short of the duration it still shows; the next frame
        // ends it under a new serial.
        player->Update((c.timed - 1.0f) / 100.0f);
        EXPECT_TRUE(player->IsDialogPlaying(serial)) << c.name;
        EXPECT_TRUE(Shown()) << c.name;
        player->Update(0.02f);
        EXPECT_EQ(player->GetState(), HudDialogPlayer::STATE_IDLE) << c.name;
        EXPECT_FLOAT_EQ(player->GetElapsed(), c.timed) << c.name;
        EXPECT_FALSE(player->IsDialogPlaying(serial)) << c.name;
        EXPECT_NE(player->GetSerial(), serial) << c.name;
        EXPECT_FALSE(Shown()) << c.name;
    }
}

// The scripts' lines: each start takes a new serial, so an earlier serial
// no longer plays (and cannot stop the later line); -1 asks for any line.
// Stopping ends every sound of the player at once.
TEST_F(DialogPlayerTest, TheSerialOfAnEarlierLineEndsWithALaterOne)
{
    const int first = player->PlayDialog(HudDialogPlayer::MODE_INGAME, "Hero", "#hello", 0);
    const unsigned firstSound = player->GetSound();
    EXPECT_NE(firstSound, 0u);
    EXPECT_EQ(player->GetSpeakerName(), "Hero");
    EXPECT_TRUE(player->IsDialogPlaying(first));
    EXPECT_TRUE(player->IsDialogPlaying(-1));
    const int second = player->PlayDialog(HudDialogPlayer::MODE_INGAME, "Nobody", "#hello", 0);
    EXPECT_EQ(player->GetSpeakerName(), "") << "a name the world does not know speaks as no one";
    EXPECT_NE(second, first);
    EXPECT_FALSE(player->IsDialogPlaying(first));
    EXPECT_TRUE(player->IsDialogPlaying(second));
    player->StopDialog(first);
    EXPECT_TRUE(player->IsDialogPlaying(second)) << "an old serial stops nothing";
    EXPECT_EQ(player->GetNumSoundRefs(), 2u) << "both lines' sounds play from the player";
    player->StopDialog(second);
    EXPECT_FALSE(player->IsDialogPlaying(-1));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(player->GetNumSoundRefs(), 0u) << "every sound of the player ended";
    EXPECT_FALSE(sounds->EndSound(firstSound)) << "already ended";
}

// Each display mode's line ends when that mode is cleared (the HUD clears
// the three as it stops the dialog); clearing the other modes (a video
// cutscene clears the full-screen one as it ends) leaves it.
TEST_F(DialogPlayerTest, ClearingADisplayModeEndsItsLine)
{
    const int modes[] = {HudDialogPlayer::MODE_CUTSCENE, HudDialogPlayer::MODE_RENDER_VIEW,
                         HudDialogPlayer::MODE_INGAME};
    for (int mode : modes) {
        player->Play("#missing", nullptr, mode, 0, 0.0f, true);
        EXPECT_EQ(player->GetMode(), mode);
        EXPECT_TRUE(Shown()) << mode;
        for (int other : modes)
            if (other != mode)
                player->Clear(other);
        EXPECT_EQ(player->GetState(), HudDialogPlayer::STATE_TIMED) << mode;
        EXPECT_EQ(player->GetSubtitle(), "#missing") << mode;
        EXPECT_TRUE(Shown()) << mode;
        player->Clear(mode);
        EXPECT_EQ(player->GetState(), HudDialogPlayer::STATE_IDLE) << mode;
        EXPECT_EQ(player->GetSubtitle(), "") << mode;
        EXPECT_FALSE(Shown()) << mode;
    }
    ASSERT_NE(player->GetCutsceneSubtitle(), nullptr);
    ASSERT_NE(player->GetIngameSubtitle(), nullptr);
    ASSERT_NE(player->GetRenderViewSubtitle(), nullptr);
}

// With the "subtitles" setting off a line plays its sound and its
// speaker's lip-sync, runs as before, but shows nothing.
TEST_F(DialogPlayerTest, SubtitlesOffStillPlaySoundAndLipSync)
{
    for (const bool subtitles : {true, false}) {
        answers.subtitles = subtitles;
        const int sound = player->Play("#hello", hero, HudDialogPlayer::MODE_INGAME, 0, 0.0f, false);
        EXPECT_NE(sound, 0) << subtitles;
        EXPECT_EQ(player->GetState(), HudDialogPlayer::STATE_SOUND) << subtitles;
        EXPECT_TRUE(heroSpeech.IsPlaying()) << subtitles;
        EXPECT_STREQ(heroSpeech.GetDefinitionName(), "fx/tick.anno") << subtitles;
        EXPECT_EQ(player->IsVisible(), subtitles);
        EXPECT_EQ(player->GetLayoutRoot()->IsVisible(), subtitles);
        player->Stop();
    }
}

// A line of another speaker stops the lip-sync of the one before; the same
// speaker's next line starts its own again. A line whose lip-sync file is
// missing still runs with its subtitle.
TEST_F(DialogPlayerTest, ANewSpeakerStopsTheOldSpeakersLipSync)
{
    player->Play("#hello", hero, HudDialogPlayer::MODE_CUTSCENE, 0, 0.0f, false);
    ASSERT_TRUE(heroSpeech.IsPlaying()) << LogText();
    player->Play("#grouped", hero, HudDialogPlayer::MODE_CUTSCENE, 0, 0.0f, false);
    EXPECT_TRUE(heroSpeech.IsPlaying()) << "the same speaker";
    // The speaker's lip-sync follows its world's clock: none here, so it
    // keeps its place.
    player->Update(0.1f);
    EXPECT_TRUE(heroSpeech.IsPlaying());

    player->Play("#missing", villain, HudDialogPlayer::MODE_CUTSCENE, 0, 0.0f, false);
    EXPECT_FALSE(heroSpeech.IsPlaying()) << "another speaker";
    EXPECT_FALSE(villainSpeech.IsPlaying()) << "sounds/dialogs/missing.anno does not exist";
    EXPECT_EQ(player->GetSpeakerName(), "Villain");
    EXPECT_EQ(player->GetState(), HudDialogPlayer::STATE_TIMED);
    EXPECT_EQ(player->GetSubtitle(), "#missing");
    EXPECT_TRUE(Shown());

    // No speaker leaves the last one as it is.
    player->Play("#hello", hero, HudDialogPlayer::MODE_CUTSCENE, 0, 0.0f, false);
    ASSERT_TRUE(heroSpeech.IsPlaying());
    player->Play("#hello", nullptr, HudDialogPlayer::MODE_CUTSCENE, 0, 0.0f, true);
    EXPECT_TRUE(heroSpeech.IsPlaying()) << "no new speaker";
}
