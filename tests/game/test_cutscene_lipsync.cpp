// A cutscene's dialog lines and the speaking character's mouth: a seek gives
// the speaker the line's lip-sync file at the dialog's time, the editor's
// frames follow the cutscene's clock up to the line's end before its
// overtime, and the lip-sync file of a dialog key comes from the string
// table's "lipsyncFile" column or from the key's sound path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Cutscene/DialogFiles.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/LipsyncPlayer.h"
#include "character_fixture.h"
#include "cutscene_fixture.h"
#include "files/qlr_stringtable.h"
#include "lipsync_fixture.h"
#include "widgets/qlr_widgetmanager.h"

namespace {

// The recording stage with one character: "Hero" speaks through the test's
// lip-sync player; the other actors have no face.
class SpeakingStage : public cutscene_test::RecordingStage {
public:
    game::LipsyncPlayer* GetLipsyncPlayer(qlr::Entity* actor) override
    {
        return NameOf(actor) == "Hero" ? speech : nullptr;
    }
    bool IsEditor() const override { return editor; }

    game::LipsyncPlayer* speech = nullptr;
    bool editor = false;
};

class CutsceneLipsyncTest : public character_test::CharacterTest {
protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        face = Spawn(LoadModel(Soldier({"aa", "eh"}), "models/face.xob"));
        ASSERT_TRUE(speech.Bind(face));
        stage.speech = &speech;
        // Two seconds of "AA" opening from 0 to 1.
        definitions.push_back(
            lipsync_test::Define(Manager(), "sounds/dialogs/intro_a.anno", {{"AA", {{0, 2000, 1.0f}}}}));
    }
    void TearDown() override
    {
        cutscene.reset();
        speech.Reset();
        for (qlr::LipsyncDef* def : definitions)
            def->Release(true);
        CharacterTest::TearDown();
    }
    // Hero speaks "intro_a" from 1 s for 2 s with 50 hundredths of overtime;
    // the cutscene point itself speaks from 4 s.
    void LoadAndStart()
    {
        const std::string file =
            "<cutscene EndTime=\"10000\"><resources><resgroup type=\"dialog\"><dialog data=\"intro_a\"/>"
            "</resgroup></resources><actors>"
            "<actor name=\"Hero\"><actions type=\"dialog\">"
            "<action offset=\"1000\" length=\"2000\" index=\"0\" overtime=\"50\"/></actions></actor>"
            "<actor name=\"cutscene\"><actions type=\"dialog\">"
            "<action offset=\"4000\" length=\"1000\" index=\"0\"/></actions></actor>"
            "</actors></cutscene>";
        cutscene = std::make_unique<CCutscene>(&stage, nullptr);
        ASSERT_TRUE(cutscene->LoadText(file.data(), file.size()));
        cutscene->Play(0, 0, true, 0, false);
        cutscene->Begin();
    }
    float Weight(const char* morph) const
    {
        const auto* mesh = dynamic_cast<const qlr::MeshObject*>(Shown(face)->GetVObject());
        return Shown(face)->GetMorphWeight(static_cast<qlr::uint>(mesh->FindMorphDef(morph)));
    }

    qlr::Entity* face = nullptr;
    game::LipsyncPlayer speech;
    SpeakingStage stage;
    std::unique_ptr<CCutscene> cutscene;
    std::vector<qlr::LipsyncDef*> definitions;
};

TEST_F(CutsceneLipsyncTest, ASeekGivesTheSpeakerItsLineAtTheDialogsTime)
{
    LoadAndStart();
    EXPECT_FALSE(speech.IsPlaying()) << "the start lies before the line";

    cutscene->Seek(150.0f, 0, 1);
    ASSERT_TRUE(speech.IsPlaying());
    EXPECT_STREQ(speech.GetDefinitionName(), "sounds/dialogs/intro_a.anno");
    EXPECT_NEAR(Weight("aa"), 0.25f, 1e-5f) << "half a second into the line";

    // In the game the dialog display carries the line on, not the frames.
    cutscene->Process(0.3f);
    EXPECT_NEAR(Weight("aa"), 0.25f, 1e-5f);

    // Seeking back into the line starts it again at the new time; a seek
    // into the cutscene point's own line leaves the mouth alone.
    cutscene->Seek(110.0f, 0, 1);
    EXPECT_NEAR(Weight("aa"), 0.05f, 1e-5f);
    cutscene->Seek(450.0f, 0, 1);
    EXPECT_NEAR(Weight("aa"), 0.05f, 1e-5f);
}

TEST_F(CutsceneLipsyncTest, InTheEditorTheMouthFollowsTheCutscenesClockUntilTheOvertime)
{
    stage.editor = true;
    LoadAndStart();
    cutscene->Seek(110.0f, 0, 1);
    EXPECT_NEAR(Weight("aa"), 0.05f, 1e-5f);
    const struct {
        float seconds;
        float aa;
    } steps[] = {
        {0.3f, 0.2f},  // 400 ms into the line
        {0.6f, 0.5f},  // 1000 ms
        {0.8f, 0.75f}, // held at 200 - 50 hundredths: the overtime shows no mouth
    };
    for (const auto& step : steps) {
        cutscene->Process(step.seconds);
        EXPECT_NEAR(Weight("aa"), step.aa, 1e-5f) << cutscene->GetData()->currentTime;
    }
    // Without a definition the player has no length and the frames leave it.
    speech.Stop();
    cutscene->Process(0.01f);
    EXPECT_EQ(Weight("aa"), 0.0f);
}

TEST_F(CutsceneLipsyncTest, TheLipsyncFileComesFromTheStringTableOrTheSoundPath)
{
    EXPECT_EQ(ResolveLipsyncFile("intro_a"), "sounds/dialogs/intro_a.anno") << "no string table";

    qlr::StringTable* table = qlr::CreateStringTable(false);
    table->AddProperty(qlr::BaseVariableDef(qlr::DVT_STRING, "sound", nullptr, "editbox", nullptr, "Sound shader",
                                            nullptr));
    table->AddProperty(qlr::BaseVariableDef(qlr::DVT_STRING, "lipsyncFile", nullptr, "editbox", nullptr,
                                            "Lipsync file", nullptr));
    const int root = table->AddContainer("root", -1);
    const int voices = table->AddContainer("voices", root);
    const int intro = table->AddContainer("intro", voices);
    const int own = table->AddString(intro, "line_own", u"Own", nullptr);
    table->SetPropertyText(own, table->FindProperty("lipsyncFile"), "faces/own.anno");
    const int sounded = table->AddString(intro, "line_sounded", u"Sounded", nullptr);
    table->SetPropertyText(sounded, table->FindProperty("sound"), "speech/sounded");
    table->AddString(intro, "line_grouped", u"Grouped", nullptr);
    table->AddString(root, "line_top", u"Top", nullptr);
    qlr::WidgetManager* widgets = qlr::CreateWidgetManager(table, 640, 480);
    ASSERT_NE(widgets, nullptr);

    const struct {
        const char* key;
        const char* sound;
        const char* lipsync;
    } cases[] = {
        {"line_own", "voices/intro/line_own", "faces/own.anno"},
        {"line_sounded", "speech/sounded", "sounds/speech/sounded.anno"},
        {"line_grouped", "voices/intro/line_grouped", "sounds/voices/intro/line_grouped.anno"},
        {"line_top", "line_top", "sounds/line_top.anno"},
        {"unknown", "dialogs/unknown", "sounds/dialogs/unknown.anno"},
        {"", "dialogs/", "sounds/dialogs/.anno"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveDialogSound(c.key), c.sound) << c.key;
        EXPECT_EQ(ResolveLipsyncFile(c.key), c.lipsync) << c.key;
    }
    delete widgets;
    qlr::ReleaseRef(table);
}

// A key or a string-table value that would lead outside the data root is
// refused with one warning and names no file; the paths beside it resolve
// as before.
TEST_F(CutsceneLipsyncTest, DialogPathsOutsideTheDataRootAreRefused)
{
    qlr::StringTable* table = qlr::CreateStringTable(false);
    table->AddProperty(qlr::BaseVariableDef(qlr::DVT_STRING, "sound", nullptr, "editbox", nullptr, "Sound shader",
                                            nullptr));
    table->AddProperty(qlr::BaseVariableDef(qlr::DVT_STRING, "lipsyncFile", nullptr, "editbox", nullptr,
                                            "Lipsync file", nullptr));
    const int root = table->AddContainer("root", -1);
    const int sound = table->FindProperty("sound");
    const int lipsync = table->FindProperty("lipsyncFile");
    table->SetPropertyText(table->AddString(root, "abs", u"Abs", nullptr), sound, "/etc/passwd");
    table->SetPropertyText(table->AddString(root, "back", u"Back", nullptr), sound, "speech\\line");
    table->SetPropertyText(table->AddString(root, "up", u"Up", nullptr), sound, "speech/../../line");
    table->SetPropertyText(table->AddString(root, "face", u"Face", nullptr), lipsync, "../faces/line.anno");
    table->SetPropertyText(table->AddString(root, "dots", u"Dots", nullptr), sound, "speech/line..v2");
    table->AddString(table->AddContainer("..", root), "grouped", u"Grouped", nullptr);
    qlr::WidgetManager* widgets = qlr::CreateWidgetManager(table, 640, 480);
    ASSERT_NE(widgets, nullptr);

    const struct {
        const char* key;
        const char* sound;
        const char* lipsync;
    } cases[] = {
        {"../../etc/passwd", "", ""},
        {"abs", "", ""},
        {"back", "", ""},
        {"up", "", ""},
        {"grouped", "", ""},
        {"face", "face", ""},
        {"dots", "speech/line..v2", "sounds/speech/line..v2.anno"},
    };
    auto refusals = [this]() {
        int count = 0;
        for (const std::string& line : Logged(3))
            count += line.rfind("!!! Dialog ", 0) == 0 ? 1 : 0;
        return count;
    };
    for (const auto& c : cases) {
        int before = refusals();
        EXPECT_EQ(ResolveDialogSound(c.key), c.sound) << c.key;
        EXPECT_EQ(refusals() - before, *c.sound ? 0 : 1) << c.key;
        before = refusals();
        EXPECT_EQ(ResolveLipsyncFile(c.key), c.lipsync) << c.key;
        EXPECT_EQ(refusals() - before, *c.lipsync ? 0 : 1) << c.key;
    }
    delete widgets;
    qlr::ReleaseRef(table);
}

} // namespace
