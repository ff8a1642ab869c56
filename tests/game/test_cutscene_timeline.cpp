// The cutscene file and its timeline: times, tracks laid end to end,
// animation lengths, camera targets, script actions with their events and
// errors, command lines, fades, letterbox, seeking, ends and loops, the
// failures that leave nothing behind, and the post-process settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cutscene_fixture.h"
#include "files/qlr_xmlelementtable.h"
#include "ZeveDed/Cutscene/CutsceneEffects.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matdepthoffield.h"

namespace cutscene_test {
namespace {

const std::string kTimes = "StartTime=\"0\" EndTime=\"10000\"";

bool Contains(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST_F(CutsceneTest, FileTimesAreHundredthsWithTheFadesClampedToHalfTheRun)
{
    struct Case {
        const char* times;
        float start, end, fadeIn, fadeOut;
    };
    const Case cases[] = {
        {"StartTime=\"1000\" EndTime=\"5000\" FadeInTime=\"3000\"", 100, 500, 200, 0},
        {"StartTime=\"0\" EndTime=\"4000\" FadeInTime=\"500\" FadeOutTime=\"900\"", 0, 400, 50, 90},
        {"StartTime=\"5000\" EndTime=\"1000\" FadeInTime=\"300\" FadeOutTime=\"-20\"", 500, 100, 0, 0},
        {"EndTime=\"abc\" FadeInTime=\"1e40\"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadFile(File(c.times, "", ""))) << c.times;
        EXPECT_FLOAT_EQ(Data().startTime, c.start) << c.times;
        EXPECT_FLOAT_EQ(Data().endTime, c.end) << c.times;
        EXPECT_FLOAT_EQ(Data().resumeTime, c.start) << c.times;
        EXPECT_FLOAT_EQ(Data().fadeIn, c.fadeIn) << c.times;
        EXPECT_FLOAT_EQ(Data().fadeOut, c.fadeOut) << c.times;
    }
}

// Numbers read as the C library reads them: the plain decimals that take
// the short road and the texts that do not give the same values.
TEST_F(CutsceneTest, NumericAttributesReadAsTheLibraryReadsThem)
{
    const char* texts[] = {"800",   "-2",   "+3",    "12.5",   "0.1",          "-0",   ".5",
                           "5.",    "007",  "1e3",   " 7",     "12abc",        "1.2.3", "999999999999999",
                           "1234567890123456", "0.000000000000001", "123456.789012345", "-",   "."};
    for (const char* text : texts) {
        ASSERT_TRUE(LoadFile(File(std::string("EndTime=\"") + text + "\"", "", ""))) << text;
        const double library = std::strtod(text, nullptr);
        EXPECT_EQ(Data().endTime, static_cast<float>(library * 0.1)) << text;
    }
}

// A file reads into the same timeline whether its plain text is read as an
// element table or, declined by the table (here for a declaration that says
// more than the defaults), as a document.
TEST_F(CutsceneTest, TheSameTimelineWhetherReadAsATableOrAsADocument)
{
    stage.frames = {{"anm/walk.anm", 31}};
    const std::string body =
        "<!-- two actors --><cutscene StartTime=\"1000\" EndTime=\"9000.5\" FadeInTime=\"300\" FadeOutTime=\"2e3\">"
        "<resources><resgroup type=\"anim\"><anim data=\"anm/walk.anm\"/></resgroup>"
        "<resgroup type=\"dialog\"><dialog data=\"intro_a\"/><dialog data=\"intro_b\"/></resgroup>"
        "<resgroup type=\"sound\"><sound data=\"boom\"/><sound/></resgroup></resources>\n<actors>\n"
        "<actor name=\"Hero\"><actions type=\"anim\"><action offset=\"12.5\" length=\"70\" fps=\"30\" "
        "blendin=\"3\" blendout=\"2\" deadframes=\"4,5, 9\" index=\"0\"/><action offset=\" 7\" length=\"1e2\"/>"
        "</actions><actions type=\"dialog\" enabled=\"true\"><action offset=\"0\" length=\"500\" index=\"1\" "
        "overtime=\"25.5\"/></actions><actions type=\"camera\" enabled=\"false\"><action fps=\"30\" "
        "animindex=\"0\"/></actions></actor>\n"
        "<actor name=\"Villain\" name=\"Hero\"><actions type=\"sound\"><action offset=\"-20\" length=\"300\" "
        "index=\"0\"/><action offset=\"0\" offset=\"40\" length=\"0\" index=\"1\"/></actions>"
        "<actions type=\"CameraTarget\"><action offset=\"100\" target=\"Villain\"/><action offset=\"0\" "
        "target=\"$this\"/></actions><actions type=\"script\"><action offset=\"300\">  heard = 1;\n  "
        "heard = 2;  </action></actions><actions type=\"unknown\"><action/></actions></actor>\n"
        "<actor name=\"Nobody\"><actions type=\"anim\"><action/></actions></actor></actors></cutscene>\n";
    struct Read {
        std::vector<std::string> lines;
        std::vector<float> times;
    };
    auto read = [&](const std::string& text) {
        Read r;
        if (!LoadFile(text))
            return r;
        const CutsceneData& d = Data();
        r.times = {d.startTime, d.endTime, d.currentTime, d.fadeIn, d.fadeOut};
        for (const std::string& name : d.actorNames)
            r.lines.push_back("actor " + name);
        for (const std::string& key : d.dialogKeys)
            r.lines.push_back("dialog " + key);
        for (const std::string& name : d.soundNames)
            r.lines.push_back("sound " + name);
        for (const auto& a : d.actions) {
            char line[256];
            std::snprintf(line, sizeof line, "%u %a %a %u %s %u %d %d %u %d %s %a %d %u %s %d", a->kind, a->start,
                          a->length, a->sequence, stage.NameOf(a->actor).c_str(), a->anim.index, a->anim.fps,
                          a->anim.blendIn, a->anim.blendOut, a->enabled ? 1 : 0,
                          std::to_string(a->anim.deadFrames.size()).c_str(), a->overtime, a->dialogIndex,
                          a->soundIndex, a->function.c_str(), a->event);
            r.lines.push_back(line);
        }
        for (const CutsceneTargetKey& key : d.targetKeys) {
            char line[128];
            std::snprintf(line, sizeof line, "key %s %a", key.target.c_str(), key.time);
            r.lines.push_back(line);
        }
        return r;
    };
    qlr::XmlElementTable table;
    ASSERT_TRUE(table.Parse(body.c_str())) << "the table takes the plain file";
    const Read plain = read(body);
    ASSERT_FALSE(plain.lines.empty());
    for (const std::string& head : {std::string("<?xml version=\"1.0\"?>\n"),
                                    std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"),
                                    std::string("<?xml version=\"1.0\" standalone=\"yes\"?>\n"),
                                    std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")}) {
        const Read other = read(head + body);
        EXPECT_EQ(other.lines, plain.lines) << head;
        EXPECT_EQ(other.times, plain.times) << head;
    }
}

TEST_F(CutsceneTest, ActionsOfATrackLieEndToEndAndAnimationsSetTheirLengths)
{
    stage.frames = {{"anm/walk.anm", 31}, {"anm/one.anm", 1}};
    const std::string resources = "<resgroup type=\"anim\"><anim data=\"anm/walk.anm\"/><anim data=\"anm/one.anm\"/>"
                                  "<anim data=\"anm/missing.anm\"/><anim data=\"anm/walk.bin\"/></resgroup>";
    const std::string actors =
        "<actor name=\"Hero\"><actions type=\"sound\">"
        "<action offset=\"0\" length=\"1000\" index=\"0\"/><action offset=\"500\" length=\"1000\" index=\"0\"/>"
        "<action offset=\"0\" length=\"1000\" index=\"0\"/></actions></actor>"
        "<actor name=\"Villain\"><actions type=\"anim\">"
        "<action offset=\"0\" length=\"70\" fps=\"30\" blendout=\"2\" index=\"0\"/>"   // 31 frames at 30
        "<action offset=\"0\" length=\"70\" fps=\"0\" index=\"0\"/>"                   // no frame rate
        "<action offset=\"0\" length=\"70\" fps=\"30\" index=\"1\"/>"                  // one frame
        "<action offset=\"0\" length=\"70\" fps=\"30\" blendout=\"1\" index=\"2\"/>"   // not loaded
        "<action offset=\"0\" length=\"70\" fps=\"30\" index=\"9\"/>"                  // past the list
        "<action offset=\"0\" length=\"70\" fps=\"30\" index=\"-3\"/>"                 // negative
        "</actions></actor>";
    ASSERT_TRUE(LoadFile(File(kTimes, resources + "<resgroup type=\"sound\"><sound data=\"s\"/></resgroup>", actors)));
    EXPECT_EQ(Data().animations.size(), 4u) << "an empty entry keeps its index";
    EXPECT_EQ(Data().animations[2], nullptr);
    EXPECT_EQ(Data().animations[3], nullptr) << "neither anm nor xanm";

    std::vector<float> sounds, anims, effective;
    for (const auto& action : Data().actions) {
        if (action->kind == CUTSCENE_SOUND)
            sounds.push_back(action->start);
        if (action->kind == CUTSCENE_ANIM) {
            anims.push_back(action->length);
            effective.push_back(action->EffectiveLength());
        }
    }
    EXPECT_EQ(sounds, (std::vector<float>{0, 150, 250}));
    ASSERT_EQ(anims.size(), 6u);
    // (31 − 1) / 30 × 100 + 2 × 10, and the blend-out once more on top.
    EXPECT_FLOAT_EQ(anims[0], 120.0f);
    EXPECT_FLOAT_EQ(effective[0], 122.0f);
    EXPECT_FLOAT_EQ(anims[1], 7.0f) << "without a frame rate the length stays as written";
    EXPECT_FLOAT_EQ(anims[2], 7.0f) << "a single frame sets no length";
    EXPECT_FLOAT_EQ(anims[3], 17.0f) << "an animation that did not load leaves the length with its blend-out";
    EXPECT_FLOAT_EQ(anims[4], 7.0f);
    EXPECT_FLOAT_EQ(anims[5], 7.0f);
    EXPECT_TRUE(Contains(log.lines, "3 Cutscene Intro: animation 0 without a frame rate keeps its length"))
        << LogText();

    // The ones without an animation show nothing when they play.
    Start(false, true);
    cutscene->Process(2.0f);
    EXPECT_EQ(std::count_if(stage.log.begin(), stage.log.end(),
                            [](const std::string& l) { return l.rfind("anim Villain", 0) == 0; }),
              3);
}

TEST_F(CutsceneTest, UnknownWordsAndBadIndicesAreLeftOutAndActorsThatDoNotResolveDropTheirTracks)
{
    const std::string resources = "<resgroup type=\"video\"><anim data=\"anm/x.anm\"/></resgroup>"
                                  "<resgroup type=\"dialog\"><dialog data=\"hello\"/></resgroup>";
    const std::string actors =
        "<actor name=\"Nobody\"><actions type=\"dialog\"><action index=\"0\" length=\"10\"/></actions></actor>"
        "<actor name=\"Hero\"><actions type=\"walk\"><action length=\"10\"/></actions>"
        "<actions type=\"dialog\" enabled=\"false\"><action index=\"0\" length=\"10\"/></actions>"
        "<actions type=\"dialog\"><action index=\"1\" length=\"10\"/><action index=\"0\" length=\"10\"/>"
        "<action index=\"-1\" length=\"10\"/></actions>"
        "<actions type=\"sound\"><action index=\"0\" length=\"10\"/></actions></actor>"
        "<actor name=\"Hero\"/>";
    ASSERT_TRUE(LoadFile(File(kTimes, resources, actors)));
    EXPECT_TRUE(Data().animations.empty());
    EXPECT_EQ(Data().actorNames, std::vector<std::string>{"Hero"}) << "each found actor once";
    ASSERT_EQ(Data().actions.size(), 1u);
    EXPECT_EQ(Data().actions[0]->kind, CUTSCENE_DIALOG);
    EXPECT_FLOAT_EQ(Data().actions[0]->start, 1.0f) << "the bad index still advanced the track";
}

TEST_F(CutsceneTest, AFileThatFailsLeavesNothingLoaded)
{
    stage.frames = {{"anm/walk.anm", 5}};
    const std::string anim = "<resgroup type=\"anim\"><anim data=\"anm/walk.anm\"/></resgroup>";
    const std::string cases[] = {
        "not xml at all <",
        "<scene><resources/><actors/></scene>",
        "<cutscene>" "<resources>" + anim + "</resources></cutscene>",
        "<cutscene><actors/></cutscene>",
        "",
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(LoadFile(text)) << text;
        EXPECT_TRUE(cutscene->IsLoaded()) << "the parse ended: " << text;
        EXPECT_TRUE(Data().actions.empty() && Data().animations.empty()) << text;
        EXPECT_EQ(stage.loaded, 0) << "the animations of a failed file are released: " << text;
    }
    // The last of several resources and actors elements counts.
    ASSERT_TRUE(LoadFile("<cutscene><resources>" + anim + "</resources><resources/><actors/></cutscene>"));
    EXPECT_TRUE(Data().animations.empty());
    cutscene->Unload();
    EXPECT_FALSE(cutscene->IsLoaded());
    EXPECT_FALSE(cutscene->HasData());
}

TEST_F(CutsceneTest, CameraTargetKeysKeepTheFirstKeyOfATimeAndFrameTheRun)
{
    const std::string actors =
        "<actor name=\"Hero\"><actions type=\"CameraTarget\">"
        "<action offset=\"1000\" length=\"1000\" target=\"Villain\"/>"
        "<action offset=\"0\" length=\"0\" target=\"$this\"/></actions></actor>"
        "<actor name=\"Villain\"><actions type=\"CameraTarget\">"
        "<action offset=\"1000\" length=\"500\" target=\"Hero\"/></actions></actor>";
    ASSERT_TRUE(LoadFile(File(kTimes, "", actors)));
    std::vector<std::pair<std::string, float>> keys;
    for (const CutsceneTargetKey& key : Data().targetKeys)
        keys.emplace_back(key.target, key.time);
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, float>>{
                        {"", 0.0f}, {"Villain", 100.0f}, {"$this", 200.0f}, {"", 1000.0f}}));

    EXPECT_TRUE(cutscene->SetCameraTargetKey(3, "Hero"));
    EXPECT_EQ(Data().targetKeys[3].target, "Hero");
    EXPECT_FALSE(cutscene->SetCameraTargetKey(4, "Hero"));
    EXPECT_FALSE(cutscene->SetCameraTargetKey(-1, "Hero"));
}

TEST_F(CutsceneTest, TheCameraTakesFieldOfViewPlanesAndTurnsTowardsItsTarget)
{
    stage.frames = {{"anm/cam.anm", 11}};
    stage.targets = {{"Villain", {0.0f, 0.0f, 500.0f}}, {"Hero", {500.0f, 0.0f, 0.0f}}};
    const std::string resources = "<resgroup type=\"anim\"><anim data=\"anm/cam.anm\"/></resgroup>";
    const std::string actors =
        "<actor name=\"cutscene\"><actions type=\"camera\" enabled=\"true\">"
        "<action length=\"100\" fps=\"10\" animindex=\"0\"/></actions>"
        "<actions type=\"CameraTarget\"><action offset=\"0\" target=\"Hero\"/></actions></actor>";
    ASSERT_TRUE(LoadFile(File(kTimes, resources, actors)));
    Start(true, true);
    // fov bone z 14.4 × 3.125 = 45; near 5 without override; at the first
    // key the camera looks at Hero along x.
    EXPECT_TRUE(Contains(stage.log, "camera 0 fov 45.00 near 5.00 far 160000 dir 1.00 0.00 0.00"))
        << ::testing::PrintToString(stage.log);

    // Near and far overrides; the look eases back as the next key (no
    // target) nears.
    cutscene->SetCameraNearPlane(2000.0f);
    cutscene->SetCameraFarPlane(-1.0f);
    stage.log.clear();
    cutscene->Process(0.5f); // begins the camera action, shown from the next frame
    cutscene->Process(0.0f);
    cutscene->Process(5.0f);
    EXPECT_EQ(stage.log, (std::vector<std::string>{"camera 0 fov 45.00 near 2000.00 far 160000 dir 1.00 0.00 0.01",
                                                   "camera 0 fov 45.00 near 2000.00 far 160000 dir 0.59 0.00 0.81"}));
}

TEST_F(CutsceneTest, ActionsThatStartTogetherStartInTheOrderTheyWereMade)
{
    stage.frames = {{"anm/a.anm", 3}};
    const std::string resources = "<resgroup type=\"anim\"><anim data=\"anm/a.anm\"/></resgroup>";
    // Villain's action is read first, Hero's second, both at 100.
    const std::string actors =
        "<actor name=\"Villain\"><actions type=\"anim\"><action offset=\"1000\" fps=\"10\"/></actions></actor>"
        "<actor name=\"Hero\"><actions type=\"anim\"><action offset=\"1000\" fps=\"10\" blendout=\"1\"/>"
        "</actions></actor>";
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(LoadFile(File(kTimes, resources, actors)));
        Start(false, true);
        stage.log.clear();
        cutscene->Process(1.5f);
        EXPECT_EQ(stage.log, (std::vector<std::string>{"anim Villain in 0 out 0 fps 10 mode 5",
                                                       "anim Hero in 0 out 1 fps 10 mode 21"}));
    }
}

TEST_F(CutsceneTest, ScriptActionsRunAsEventFunctionsAndRaiseTheirTimelineEvents)
{
    ASSERT_TRUE(Load("int hits;\nint sum;\n")) << LogText();
    const std::string actors =
        "<actor name=\"cutscene\"><actions type=\"script\">"
        "<action offset=\"1000\" length=\"0\">hits = hits + 1; sum = sum + 10;</action>"
        "<action offset=\"1000\" length=\"0\">hits = hits + 1; sum = sum + 200;</action>"
        "</actions></actor>";
    ASSERT_TRUE(LoadFile(File(kTimes, "", actors))) << LogText();
    std::vector<std::string> functions;
    for (const auto& action : Data().actions)
        functions.push_back(action->function);
    EXPECT_EQ(functions, (std::vector<std::string>{"Cutscene_Intro_Event0", "Cutscene_Intro_Event1"}));
    Start(false, true);
    cutscene->Process(1.5f);
    EXPECT_EQ(IntOf("hits"), 1);
    EXPECT_EQ(stage.log, (std::vector<std::string>{"place actors", "OnTimelineEvent 1"}));
    cutscene->Process(1.0f);
    EXPECT_EQ(IntOf("hits"), 2);
    EXPECT_EQ(IntOf("sum"), 210);
    EXPECT_EQ(stage.log.back(), "OnTimelineEvent 2");

    // A seek back runs nothing again; a start past an action skips it.
    cutscene->Seek(50.0f, 0, 1);
    cutscene->Process(1.0f);
    EXPECT_EQ(IntOf("hits"), 3) << "the first action runs again after a seek before it";
    EXPECT_EQ(IntOf("hits"), 3);
}

TEST_F(CutsceneTest, ScriptErrorsNameTheEventFunctionAndTheBodysLine)
{
    ASSERT_TRUE(Load("int hits;\n")) << LogText();
    const std::string actors =
        "<actor name=\"cutscene\"><actions type=\"script\">"
        "<action length=\"10\">hits = hits + ;</action>"
        "<action length=\"10\">hits = hits + 1;\nhits = hits * ;</action>"
        "<action length=\"10\">hits = hits + 100;</action>"
        "</actions></actor>";
    ASSERT_TRUE(LoadFile(File(kTimes, "", actors))) << LogText();
    std::vector<std::string> errors;
    for (const std::string& line : Logged(4))
        if (line.find("in cutscene script") != std::string::npos)
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 2u) << LogText();
    EXPECT_NE(errors[0].find("in cutscene script Cutscene_Intro_Event0, line 1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("in cutscene script Cutscene_Intro_Event1, line "), std::string::npos) << errors[1];
    Start(false, true);
    cutscene->Process(1.0f);
    EXPECT_EQ(IntOf("hits"), 100) << "the next action compiled and ran";
}

TEST_F(CutsceneTest, APointNameThatIsNoIdentifierCompilesNoScript)
{
    RecordingStage odd("Intro(); void Evil");
    cutscene = std::make_unique<CCutscene>(&odd, nullptr);
    const std::string text =
        File(kTimes, "", "<actor name=\"cutscene\"><actions type=\"script\"><action>x</action></actions></actor>");
    ASSERT_TRUE(cutscene->LoadText(text.data(), text.size()));
    EXPECT_TRUE(Data().actions.empty());
    EXPECT_EQ(Data().module, nullptr);
    cutscene.reset();
}

TEST_F(CutsceneTest, TheCommandLineAddsDialogsAndEndsAfterThem)
{
    const std::string resources = "<resgroup type=\"dialog\"><dialog data=\"intro_1\"/></resgroup>";
    const std::string actors = "<actor name=\"Hero\"/>";
    ASSERT_TRUE(LoadFile(File(kTimes, resources, actors)));
    cutscene->SetCommandLine("  -adddialog Hero 50 intro_2 0 -bogus -stopafterdialogs -adddialog Hero 1 ");
    Start(false, true);
    ASSERT_EQ(Data().actions.size(), 1u) << "the second -adddialog lacks its words";
    EXPECT_FLOAT_EQ(Data().actions[0]->start, 50.0f);
    EXPECT_EQ(Data().dialogKeys, (std::vector<std::string>{"intro_1", "intro_2"}));
    EXPECT_TRUE(Data().stopAfterDialogs);

    cutscene->Process(0.3f);
    EXPECT_TRUE(cutscene->IsPlaying()) << "a dialog still to come counts as running";
    cutscene->Process(0.3f);
    EXPECT_TRUE(Contains(stage.log, "dialog #intro_2 by Hero mode 2 group 0 show 1"));
    EXPECT_FLOAT_EQ(cutscene->GetDialogTime(), 50.0f);
    cutscene->Process(1.5f);
    EXPECT_TRUE(cutscene->IsPlaying()) << "two seconds without a sound";
    cutscene->Process(0.5f);
    EXPECT_FALSE(cutscene->IsPlaying());
    EXPECT_TRUE(cutscene->IsFinished());
    EXPECT_LT(Data().currentTime, Data().endTime);

    // Refusals: running, and an actor that does not exist.
    ASSERT_TRUE(LoadFile(File(kTimes, resources, actors)));
    Start(false, true);
    EXPECT_FALSE(cutscene->AddDialogAction("Hero", 10.0f, "late", 0.0f));
    cutscene->Finish();
    EXPECT_FALSE(cutscene->AddDialogAction("Ghost", 10.0f, "boo", 0.0f));
    EXPECT_TRUE(cutscene->AddDialogAction("cutscene", 10.0f, "intro_1", 0.0f));
    EXPECT_EQ(Data().dialogKeys.size(), 1u) << "a known key is found, not added";
    CCutscene unloaded(&stage, nullptr);
    EXPECT_FALSE(unloaded.AddDialogAction("Hero", 10.0f, "x", 0.0f));
    EXPECT_EQ(Logged(4), (std::vector<std::string>{
                             "Cutscene::AddDialogAction - cannot add dialog late to running cutscene",
                             "Cutscene::AddDialogAction - cannot add dialog, because entity Ghost not exist!",
                             "Cutscene::AddDialogAction - cannot add dialog x to inactive cutscene"}));
}

TEST_F(CutsceneTest, DialogsAndSoundsPickTheirModeGroupAndFlags)
{
    const std::string resources = "<resgroup type=\"dialog\"><dialog data=\"d\"/></resgroup>"
                                  "<resgroup type=\"sound\"><sound data=\"boom\"/></resgroup>";
    const std::string actors =
        "<actor name=\"cutscene\"><actions type=\"dialog\"><action length=\"500\" index=\"0\"/></actions>"
        "<actions type=\"sound\"><action length=\"10\" index=\"0\"/></actions></actor>"
        "<actor name=\"Hero\"><actions type=\"sound\"><action offset=\"2000\" length=\"10\" index=\"0\"/>"
        "</actions></actor>";
    ASSERT_TRUE(LoadFile(File(kTimes, resources, actors)));
    Start(true, false);
    cutscene->Process(0.1f);
    cutscene->Process(3.0f); // the Hero's sound begins 110 after its start
    EXPECT_TRUE(Contains(stage.log, "dialog #d by none mode 0 group 0 show 1")) << "a main cutscene, not ingame";
    EXPECT_TRUE(Contains(stage.log, "sound boom flags 0x50000 at cutscene group 0"));
    EXPECT_TRUE(Contains(stage.log, "sound boom flags 0x90000 at Hero group -1"));
    stage.log.clear();
    cutscene->Finish();
    EXPECT_EQ(stage.log, (std::vector<std::string>{"clear dialogs 0", "stop sound 1", "stop sound 2", "fade 0.00"}));
}

TEST_F(CutsceneTest, FadesFollowTheirWindowsFromTimeZero)
{
    ASSERT_TRUE(LoadFile(File("StartTime=\"1000\" EndTime=\"10000\" FadeInTime=\"2000\" FadeOutTime=\"1000\"", "", "")));
    struct Case {
        float c;
        float fade; // −1: no change
    };
    // Fade-in window [0, 200] from time 0 (not from the start 100), the
    // fade-out window [900, 1000], 100 of settling around each.
    const Case cases[] = {{0, 1.0f},  {50, 0.75f}, {100, 0.5f}, {200, 0.0f}, {250, 0.0f},  {300, 0.0f},
                          {301, -1},  {799, -1},   {800, 0.0f}, {900, 0.0f}, {950, 0.5f},  {1000, 1.0f},
                          {1001, -1}, {-5, -1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(cutscene->FadeAt(c.c), c.fade) << c.c;

    ASSERT_TRUE(LoadFile(File("StartTime=\"0\" EndTime=\"1000\"", "", "")));
    EXPECT_FLOAT_EQ(cutscene->FadeAt(0.0f), 0.0f) << "an empty fade-in window";
    EXPECT_FLOAT_EQ(cutscene->FadeAt(100.0f), 0.0f) << "an empty fade-out window";

    // Only a main cutscene that is not ingame fades; a present fade is
    // not set again.
    ASSERT_TRUE(LoadFile(File("StartTime=\"0\" EndTime=\"10000\" FadeInTime=\"2000\"", "", "")));
    Start(false, true);
    cutscene->Process(0.5f);
    EXPECT_TRUE(stage.log.size() == 1) << "ingame: " << stage.log.back();
    ASSERT_TRUE(LoadFile(File("StartTime=\"0\" EndTime=\"10000\" FadeInTime=\"2000\"", "", "")));
    stage.log.clear();
    Start(true, false);
    cutscene->Process(1.0f);
    cutscene->Process(1.0f);
    cutscene->Process(0.5f);
    cutscene->Process(0.5f);
    EXPECT_EQ(stage.log, (std::vector<std::string>{"camera effect stop", "place actors", "fade 1.00", "fade 0.50",
                                                   "fade 0.00"}));
}

TEST_F(CutsceneTest, TheLetterboxBarsTakeWhatAWideScreenLeaves)
{
    struct Case {
        int width, height, bar;
    };
    const Case cases[] = {{1280, 1024, 152}, {1280, 720, 0}, {1920, 1080, 0},
                          {1024, 768, 96},   {1280, 721, 1}, {1280, 600, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CCutscene::BarHeight(c.width, c.height), c.bar) << c.width << "x" << c.height;

    ASSERT_TRUE(LoadFile(File(kTimes, "", "")));
    cutscene->SetFlag(CCutscene::MAIN, true);
    cutscene->CreateLetterbox();
    EXPECT_TRUE(Data().bars);
    EXPECT_EQ(Data().barHeight, 152);
}

TEST_F(CutsceneTest, EndsLoopsAndHoldsByTheLoopMode)
{
    stage.frames = {{"anm/a.anm", 11}};
    const std::string resources = "<resgroup type=\"anim\"><anim data=\"anm/a.anm\"/></resgroup>";
    const std::string actors = "<actor name=\"Hero\"><actions type=\"anim\"><action fps=\"10\"/></actions></actor>";
    const std::string times = "StartTime=\"1000\" EndTime=\"3000\"";
    struct Case {
        int loop;
        bool playing, finished;
        float time;
    };
    const Case cases[] = {{0, false, true, 300}, {1, true, false, 100}, {2, true, false, 300}};
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadFile(File(times, resources, actors)));
        Start(false, true, c.loop);
        EXPECT_FLOAT_EQ(Data().currentTime, 100.0f) << "begins at the start time";
        cutscene->Process(5.0f);
        EXPECT_EQ(cutscene->IsPlaying(), c.playing) << c.loop;
        EXPECT_EQ(cutscene->IsFinished(), c.finished) << c.loop;
        EXPECT_FLOAT_EQ(Data().currentTime, c.time) << c.loop;
    }
}

TEST_F(CutsceneTest, ASeekMarksStartedAndFinishedActionsAndShowsThoseAtTheTime)
{
    stage.frames = {{"anm/a.anm", 11}};
    const std::string resources = "<resgroup type=\"anim\"><anim data=\"anm/a.anm\"/></resgroup>";
    const std::string actors = "<actor name=\"Hero\"><actions type=\"anim\"><action fps=\"10\"/>"
                               "<action fps=\"10\" deadframes=\"4,5\"/><action fps=\"10\"/></actions></actor>";
    ASSERT_TRUE(LoadFile(File(kTimes, resources, actors)));
    Start(false, true);
    cutscene->Seek(150.0f, 0, 1);
    std::vector<unsigned> flags;
    for (const auto& action : Data().actions)
        flags.push_back(action->flags);
    EXPECT_EQ(flags, (std::vector<unsigned>{CutsceneAction::STARTED | CutsceneAction::FINISHED,
                                            CutsceneAction::STARTED | CutsceneAction::APPLIED, 0u}));
    // Half way through the second: frame 5 is dead, and so is 4.
    EXPECT_FLOAT_EQ(stage.lastFrame["Hero"], 3.0f);
    EXPECT_EQ(Data().active.size(), 2u);
}

// Actors that are game entities are told when the cutscene begins, each
// frame, and when it ends; they advance their animation by the frame's time
// slice unless dead frames must be skipped, and a seek sets the frame.
TEST_F(CutsceneTest, GameEntityActorsTakeTheirStepsAndTheFramesTimeSlice)
{
    stage.gameEntities = true;
    stage.frames = {{"anm/a.anm", 11}};
    const std::string resources = "<resgroup type=\"anim\"><anim data=\"anm/a.anm\"/></resgroup>";
    const std::string actors = "<actor name=\"Hero\"><actions type=\"anim\"><action fps=\"10\"/></actions></actor>"
                               "<actor name=\"Villain\"><actions type=\"anim\"><action fps=\"10\" "
                               "deadframes=\"5\"/></actions></actor>";
    ASSERT_TRUE(LoadFile(File("StartTime=\"0\" EndTime=\"5000\"", resources, actors)));
    Start(false, true);
    cutscene->Process(0.25f);
    cutscene->Process(0.25f);
    cutscene->Seek(40.0f, 0, 1);
    cutscene->Process(5.0f);
    const std::vector<std::string> expected = {
        "place actors", "begin Hero", "begin Villain",
        // The begin's seek shows both at their first frame.
        "frame Hero 0.0", "frame Villain 0.0",
        // The first frame starts both.
        "anim Hero in 0 out 0 fps 10 mode 5", "anim Villain in 0 out 0 fps 10 mode 5", "update Hero",
        "update Villain",
        // Half way: Hero by its own time, Villain's frame 5 is dead.
        "advance Hero by 0.25 to 0.50", "frame Villain 4.0", "update Hero", "update Villain",
        // A seek sets both to their frames.
        "frame Hero 4.0", "frame Villain 4.0",
        // The last frame, then the end.
        "advance Hero by 5.00 to 1.00", "frame Villain 10.0", "update Hero", "update Villain", "end Hero",
        "end Villain"};
    EXPECT_EQ(stage.log, expected);
}

// The engine's material system (without a renderer) with the depth-of-field
// class, its material and one more material of the class; the depth range
// (the focus scale) 1000.
class DepthOfFieldMaterials {
public:
    DepthOfFieldMaterials()
    {
        system = qlr::CreateMaterialSystem(nullptr, nullptr, false);
        cls = new qlr::MatDepthOfField(system);
        system->AddMaterialClass(cls);
        system->SetScalar(qlr::MV_DEPTH_RANGE, 1000.0f);
        dof = Make(CutsceneEffects::DOF_MATERIAL);
        far = Make("postprocess/dof_far");
        far->SetScalar(cls->GetVariableIndex(qlr::CStr("hyper_focal")), 7.0f);
    }
    // The registry holds the materials it made; they go with it.
    ~DepthOfFieldMaterials() { delete system; }
    float Variable(const char* name) const { return dof->GetScalarDef(cls->GetVariableIndex(qlr::CStr(name)), -1.0f); }

    qlr::MaterialSystem* system = nullptr;
    qlr::MaterialClass* cls = nullptr;
    qlr::Material* dof = nullptr;
    qlr::Material* far = nullptr;

private:
    qlr::Material* Make(const char* name)
    {
        qlr::Material* material = system->GetMaterial(qlr::CStr(name));
        EXPECT_TRUE(material->SetMaterialClass(cls));
        material->Finalize();
        return material;
    }
};

TEST_F(CutsceneTest, DepthOfFieldAndTheOtherSettings)
{
    DepthOfFieldMaterials materials;
    CutsceneEffects post;
    CCutscene never(&stage, &post);
    never.SetName("cutscenes/never.xml");
    never.SetDOFPower(1.0f);
    EXPECT_EQ(Logged(4), std::vector<std::string>{"Call to unloaded cutscene cutscenes/never.xml detected (SetDOFPower)"});
    log.lines.clear();

    materials.dof->SetScalar(materials.cls->GetVariableIndex(qlr::CStr("hyper_focal")), 2.0f);
    cutscene = std::make_unique<CCutscene>(&stage, &post);
    const std::string text = File(kTimes, "", "");
    ASSERT_TRUE(cutscene->LoadText(text.data(), text.size()));
    Start(true, false);
    if (!post.HasDepthOfField())
        cutscene.reset();
    ASSERT_TRUE(post.HasDepthOfField());
    cutscene->SetDOFFocus(400.0f, 0.0f);
    EXPECT_FLOAT_EQ(cutscene->GetDOFFocus(), 400.0f);
    EXPECT_FLOAT_EQ(materials.Variable("focal_distance"), 0.4f) << "stored divided by the depth range";
    cutscene->SetDOFFocus(800.0f, 100.0f);
    cutscene->Process(0.5f);
    EXPECT_NEAR(cutscene->GetDOFFocus(), 600.0f, 1e-3);
    cutscene->SetDOFFocus(5000.0f, 0.0f);
    EXPECT_FLOAT_EQ(cutscene->GetDOFFocus(), 1000.0f) << "clamped to the scale, at once";
    cutscene->Process(0.5f);
    EXPECT_FLOAT_EQ(cutscene->GetDOFFocus(), 1000.0f) << "the transition ended";

    cutscene->SetDOFPower(3.0f);
    cutscene->SetDOFNearPower(4.0f);
    EXPECT_FLOAT_EQ(materials.Variable("hyper_focal"), 3.0f);
    EXPECT_FLOAT_EQ(materials.Variable("hyper_focal_near"), 4.0f);
    cutscene->SetDOFMaterial("postprocess/dof_far");
    EXPECT_FLOAT_EQ(materials.Variable("hyper_focal"), 7.0f);
    cutscene->SetDOFMaterial("postprocess/none");
    EXPECT_EQ(Logged(3), std::vector<std::string>{"Cutscene::SetDOFMaterial -> material postprocess/none not found"});
    cutscene->SetDefaultDOFMaterial();
    EXPECT_FLOAT_EQ(materials.Variable("hyper_focal"), 2.0f) << "the copy taken when it played";
    cutscene->SetDOFPower(5.0f);

    // Main only: an ingame cutscene changes nothing and logs nothing.
    cutscene->SetFlag(CCutscene::MAIN, false);
    log.lines.clear();
    cutscene->SetCameraNearPlane(9.0f);
    cutscene->SetSSAOMaterial("postprocess/ssao_soft");
    EXPECT_FLOAT_EQ(Data().nearPlane, 0.0f);
    EXPECT_TRUE(Data().ssaoMaterial.empty());
    EXPECT_TRUE(log.lines.empty());

    // The unload of the main cutscene gives the material its saved values
    // back and lets it go.
    cutscene->SetFlag(CCutscene::MAIN, true);
    cutscene->Unload();
    EXPECT_FLOAT_EQ(materials.Variable("hyper_focal"), 2.0f);
    EXPECT_FALSE(post.HasDepthOfField());
    cutscene.reset();
}

// The viewing camera's own effect stops when a main cutscene plays, and
// only a main cutscene gives it a smart-gamma material and a blend; an
// unloaded one logs the call.
TEST_F(CutsceneTest, OnlyAMainCutsceneSetsTheViewingCamerasSmartGamma)
{
    CCutscene never(&stage, nullptr);
    never.SetName("cutscenes/never.xml");
    never.SetSmartGammaLerp(0.5f);
    EXPECT_EQ(Logged(4),
              std::vector<std::string>{"Call to unloaded cutscene cutscenes/never.xml detected (SetSmartGammaLerp)"});
    EXPECT_TRUE(stage.log.empty());

    for (const bool main : {false, true}) {
        ASSERT_TRUE(LoadFile(File(kTimes, "", "")));
        stage.log.clear();
        Start(main, false);
        cutscene->SetSmartGammaMaterial("postprocess/smartgamma_dusk");
        cutscene->SetSmartGammaLerp(0.25f);
        std::vector<std::string> camera;
        for (const std::string& line : stage.log)
            if (line.rfind("camera ", 0) == 0 && line.rfind("camera 0 ", 0) != 0)
                camera.push_back(line);
        const std::vector<std::string> expected =
            main ? std::vector<std::string>{"camera effect stop", "camera gamma postprocess/smartgamma_dusk",
                                            "camera gamma lerp 0.25"}
                 : std::vector<std::string>{};
        EXPECT_EQ(camera, expected) << main;
    }
}

} // namespace
} // namespace cutscene_test
