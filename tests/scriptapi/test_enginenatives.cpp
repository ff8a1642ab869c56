// The engine's natives through scripts: output, files and their checked
// names, handles, line parsing, input, sound, screenshots, video and the
// diagnostic menu.
#include <filesystem>
#include <set>

#include "input/qlr_inputdevice.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_resources.h"
#include "scriptapi_fixture.h"
#include "support/render_fixture.h"
#include "plat_audio.h"
#include "sound/qlr_xaudio2sound.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_soundshadercollection.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "support/tick_sound_system.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class NativesTest : public ScriptAPITest {
protected:
    // Loads the declarations with the body of main and runs it.
    bool RunMain(const std::string& declarations, const std::string& body)
    {
        Recreate();
        errors.reports.clear();
        log.lines.clear();
        if (!Load(declarations + "void main()\n{\n" + body + "\n}\n"))
            return false;
        return Run();
    }
};

TEST_F(NativesTest, PrintWritesTheValueTextAtLevelZero)
{
    ASSERT_TRUE(RunMain("proto void Print(int value[]);\nint a[3] = {1, 2, 3};\n", "Print(a);")) << LogText();
    EXPECT_EQ(Logged(0), std::vector<std::string>{"a = {1,2,3}"});
    ASSERT_TRUE(RunMain("proto void Print(float value);\nfloat speed = 2.5;\n", "Print(speed);"));
    EXPECT_EQ(Logged(0), std::vector<std::string>{"speed = 2.5"});
}

TEST_F(NativesTest, DPrintAndError2)
{
    ASSERT_TRUE(RunMain("proto void DPrint(string text);\n", "DPrint(\"note\");"));
    ASSERT_FALSE(Logged(1).empty());
    EXPECT_EQ(Logged(1)[0], "note");
    ASSERT_FALSE(Logged(4).empty());
    EXPECT_EQ(Logged(4).front(), "   -- Stack trace --"); // the program is no Dornloft
    // Error2 is fatal: the seam gets the two texts as they are.
    ASSERT_TRUE(RunMain("proto native void Error2(string a, string b);\n", "Error2(\"one %s\", \"two\");"));
    EXPECT_EQ(Logged(-1), std::vector<std::string>{"one %s\ntwo"});
}

const char* kFiles = "proto int OpenFile(string name, int mode);\n"
                     "proto int ReadFile(int file, int buffer[], int size);\n"
                     "proto void CloseFile(int file);\n"
                     "proto void FPrint(int file, vector v);\n"
                     "proto void FPrintln(int file, int i);\n"
                     "proto int FGets(int file, string line);\n"
                     "int f; int n; string line; int buf[2];\n"
                     "string l0; string l1; string l2; string l3; int n0; int n1; int n2; int n3; int n4;\n";

TEST_F(NativesTest, FPrintWritesTheDeclaredKindWithoutTerminator)
{
    ASSERT_TRUE(RunMain(kFiles, "f = OpenFile(\"$profile:out.txt\", FILEMODE_WRITE);\n"
                                "FPrint(f, \"1 2.5 -3\");\nFPrintln(f, 42);\nCloseFile(f);"))
        << LogText();
    EXPECT_NE(IntOf("f"), 0);
    EXPECT_EQ(ProfileFile("out.txt"), std::string("1 2.5 -3") + "42\n");
}

TEST_F(NativesTest, FGetsCutsLineEnds)
{
    fsfix::Write(folder.File("data/lines.txt"), "ab\r\ncd\n\nlast");
    ASSERT_TRUE(RunMain(kFiles, "f = OpenFile(\"lines.txt\", FILEMODE_READ);\n"
                                "n0 = FGets(f, l0); n1 = FGets(f, l1); n2 = FGets(f, l2); n3 = FGets(f, l3);\n"
                                "n4 = FGets(f, line);\nCloseFile(f);"))
        << LogText();
    EXPECT_EQ(TextOf("l0"), "ab");
    EXPECT_EQ(IntOf("n0"), 2);
    EXPECT_EQ(TextOf("l1"), "cd");
    EXPECT_EQ(TextOf("l2"), "");
    EXPECT_EQ(IntOf("n2"), 0);
    EXPECT_EQ(TextOf("l3"), "last");
    EXPECT_EQ(IntOf("n3"), 4);
    EXPECT_EQ(IntOf("n4"), -1);
}

TEST_F(NativesTest, ScriptFileNamesAreChecked)
{
    fsfix::Write(folder.File("secret.txt"), "secret");
    fsfix::Write(folder.File("data/readable.txt"), "fine");
    const std::pair<const char*, bool> cases[] = {
        {"f = OpenFile(\"readable.txt\", FILEMODE_READ);", true},
        {"f = OpenFile(\"$profile:new.txt\", FILEMODE_WRITE);", true},
        {"f = OpenFile(\"../secret.txt\", FILEMODE_READ);", false},
        {"f = OpenFile(\"/etc/passwd\", FILEMODE_READ);", false},
        {"f = OpenFile(\"readable.txt\", FILEMODE_WRITE);", false}, // not the profile or the saves
        {"f = OpenFile(\"$data:x.txt\", FILEMODE_WRITE);", false},
    };
    for (const auto& [body, opens] : cases) {
        ASSERT_TRUE(RunMain(kFiles, std::string(body) + "\nCloseFile(f);")) << body;
        EXPECT_EQ(IntOf("f") != 0, opens) << body;
    }
    EXPECT_EQ(DataFile("readable.txt"), "fine");
}

TEST_F(NativesTest, HandlesAreIdsAndUnknownIdsAreNull)
{
    fsfix::Write(folder.File("data/ten.txt"), "0123456789");
    ASSERT_TRUE(RunMain(kFiles, "f = OpenFile(\"ten.txt\", FILEMODE_READ);\nn = ReadFile(f, buf, 100);\n"
                                "n0 = FGets(12345, line);\nn1 = ReadFile(f + 77, buf, 4);\nCloseFile(999);\n"
                                "CloseFile(f);\nn2 = FGets(f, line);"))
        << LogText();
    // A small id, not an address; the read stops at the array's 8 bytes.
    EXPECT_GT(IntOf("f"), 0);
    EXPECT_LT(IntOf("f"), 1000);
    EXPECT_EQ(IntOf("n"), 8);
    EXPECT_EQ(std::string(static_cast<const char*>(Global("buf")->value.p), 8), "01234567");
    EXPECT_EQ(IntOf("n0"), -1);
    EXPECT_EQ(IntOf("n1"), 0);
    EXPECT_EQ(IntOf("n2"), -1); // closed
    EXPECT_EQ(context->GetHandles().Count(), 0u);
}

TEST_F(NativesTest, FindFileWalksADirectory)
{
    fsfix::Write(folder.File("data/maps/a.ent"), "a");
    fsfix::Write(folder.File("data/maps/b.ent"), "b");
    ASSERT_TRUE(RunMain("proto int FindFile(string pattern, string name, int attr, int flags);\n"
                        "proto int FindNextFile(int h, string name, int attr);\n"
                        "proto native void CloseFindFile(int h);\n"
                        "int h; int more; int attr; string first; string second; int refused;\n",
                        "h = FindFile(\"maps/*.ent\", first, attr, 0);\nmore = FindNextFile(h, second, attr);\n"
                        "CloseFindFile(h);\nrefused = FindFile(\"../*\", first, attr, 0);"))
        << LogText();
    EXPECT_NE(IntOf("h"), 0);
    EXPECT_EQ(IntOf("more"), 1);
    std::set<std::string> names{TextOf("first"), TextOf("second")};
    EXPECT_EQ(names, (std::set<std::string>{"a.ent", "b.ent"}));
    EXPECT_EQ(IntOf("refused"), 0);
}

TEST_F(NativesTest, ParseLine)
{
    fsfix::Write(folder.File("data/table.txt"), "a b c d e\nx\n");
    ASSERT_TRUE(RunMain("proto native int BeginParse(string file);\n"
                        "proto int ParseLine(int parser, int line, string tokens[]);\n"
                        "proto native void EndParse(int parser);\n"
                        "int p; int n; int past; int missing; string t[2];\n",
                        "p = BeginParse(\"table.txt\");\nn = ParseLine(p, 0, t);\npast = ParseLine(p, 2, t);\n"
                        "EndParse(p);\nmissing = BeginParse(\"nothing.txt\");"))
        << LogText();
    EXPECT_EQ(IntOf("n"), 5);
    const auto* t = static_cast<const char* const*>(Global("t")->value.p);
    EXPECT_STREQ(t[0], "a");
    EXPECT_STREQ(t[1], "b");
    EXPECT_EQ(IntOf("past"), 0);
    EXPECT_EQ(IntOf("missing"), 0);
}

class MouseInput : public InputDevice {
public:
    uint GetMouseButton(uint button) override { return button == 1 ? 0x80000000u : 0u; }
    void GetMouseState(float* x, float* y, float* wheel) override
    {
        *x = 12.75f;
        *y = -3.5f;
        *wheel = 0.0f;
    }
    bool KeyState(uint key, bool) override { return key == 30; }
};

TEST_F(NativesTest, InputQueries)
{
    const char* decl = "proto native int MouseState(int code);\nproto native int KeyState(int key);\n"
                       "proto void GetMousePos(int x, int y);\n"
                       "int m1; int m2; int mx; int my; int m6; int k; int other; int px; int py;\n";
    const char* body = "m1 = MouseState(MS_LB); m2 = MouseState(MS_MB); mx = MouseState(MS_X);\n"
                       "my = MouseState(MS_Y); m6 = MouseState(6); k = KeyState(30); other = KeyState(31);\n"
                       "GetMousePos(px, py);";
    // Without a device every query is 0.
    ASSERT_TRUE(RunMain(decl, body)) << LogText();
    EXPECT_EQ(IntOf("m2"), 0);
    EXPECT_EQ(IntOf("k"), 0);

    auto* input = new MouseInput();
    IWidgetManager widgets(nullptr, 1280, 720);
    const uint buttons[3] = {};
    widgets.ReportMouse(40, 50, buttons, 0, nullptr);
    engine.input = input;
    engine.widgets = &widgets;
    ASSERT_TRUE(RunMain(decl, body));
    EXPECT_EQ(IntOf("m1"), 0);
    EXPECT_EQ(IntOf("m2"), static_cast<int>(0x80000000u));
    EXPECT_EQ(IntOf("mx"), 12);
    EXPECT_EQ(IntOf("my"), -3);
    EXPECT_EQ(IntOf("m6"), 0);
    EXPECT_EQ(IntOf("k"), 1);
    EXPECT_EQ(IntOf("other"), 0);
    EXPECT_EQ(IntOf("px"), 40);
    EXPECT_EQ(IntOf("py"), 50);
    engine.input = nullptr;
    engine.widgets = nullptr;
    input->Release();
}

TEST_F(NativesTest, SoundHandles)
{
    const char* decl = "proto native int SetSoundVolume(hsound s, float v);\n"
                       "proto native float GetSoundLength(hsound s);\nproto native int EndSound(hsound s);\n"
                       "hsound snd; int set; float length; int ended; int again;\n";
    const char* body = "set = SetSoundVolume(snd, 0.5); length = GetSoundLength(snd); ended = EndSound(snd);\n"
                       "again = EndSound(snd);";
    ASSERT_TRUE(RunMain(decl, body)) << LogText();
    EXPECT_EQ(IntOf("set"), 0);

    // The engine's sound system on the audio layer's device, playing a
    // quarter-second tick.
    TickSoundSystem sound;
    ASSERT_TRUE(sound.Start(folder.File("data")));
    const uint handle = sound->Play(0, CStr("tick"), 0, nullptr, 0.0f);
    ASSERT_NE(handle, SOUND_NOT_PLAYING);
    engine.sound = sound.Get();
    Recreate();
    ASSERT_TRUE(Load(std::string(decl) + "void main()\n{\n" + body + "\n}\n"));
    Global("snd")->value.w = handle;
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("set"), 1);
    EXPECT_FLOAT_EQ(FloatOf("length"), 0.25f);
    EXPECT_EQ(IntOf("ended"), 1);
    EXPECT_EQ(IntOf("again"), 0); // the handle names no sound now
    EXPECT_EQ(sound->GetSound(handle), nullptr);
    engine.sound = nullptr;
}

TEST_F(NativesTest, ScreenshotIsATgaOfTheBackBuffer)
{
    render_fixture::FakeEngine renderEngine; // the renderer reads its settings
    IRenderer* renderer = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(renderer, nullptr);
    renderer->SetCurrent();
    plat::gfx9::Surface* back = nullptr;
    ASSERT_EQ(renderer->GetDXDevice()->GetBackBuffer(0, 0, plat::gfx9::BACKBUFFER_TYPE_MONO, &back), plat::gfx9::OK);
    for (size_t i = 0; i < back->GetMemorySize(); ++i)
        back->Bits()[i] = static_cast<uint8_t>(i * 7);
    const std::string pixels(reinterpret_cast<const char*>(back->Bits()), size_t(back->Pitch()) * 600);
    back->Release();

    ASSERT_TRUE(RunMain("proto native void MakeScreenshot(string file);\n",
                        "MakeScreenshot(\"$profile:shot.tga\");\nMakeScreenshot(\"shot.tga\");"))
        << LogText();
    const std::string tga = ProfileFile("shot.tga");
    ASSERT_EQ(tga.size(), 18u + pixels.size());
    const unsigned char header[18] = {0, 0, 2, 0,          0,        0,          0,        0,  0,
                                      0, 0, 0, 800 & 0xFF, 800 >> 8, 600 & 0xFF, 600 >> 8, 32, 32};
    EXPECT_EQ(tga.substr(0, 18), std::string(reinterpret_cast<const char*>(header), 18));
    EXPECT_EQ(tga.substr(18), pixels);
    // A name outside the profile and the saves writes nothing.
    EXPECT_FALSE(std::filesystem::exists(folder.File("data/shot.tga")));
    renderer->Release();
}

TEST_F(NativesTest, StartVideoTwiceOpensOneRecording)
{
    const char* decl = "proto native void StartVideo(string file);\nproto native void StopVideo();\n";
    ASSERT_TRUE(RunMain(decl, "StartVideo(\"$profile:a.avi\");\nStartVideo(\"$profile:b.avi\");")) << LogText();
    EXPECT_EQ(engine.opened, std::vector<std::string>{"$profile:a.avi"});
    EXPECT_TRUE(IsRecordingVideo());
    ASSERT_TRUE(RunMain(decl, "StopVideo();\nStopVideo();\nStartVideo(\"../c.avi\");"));
    EXPECT_EQ(engine.closed, 1);
    EXPECT_FALSE(IsRecordingVideo());
    EXPECT_EQ(engine.opened.size(), 1u);
}

TEST_F(NativesTest, DiagnosticMenuAnswersItsDefaults)
{
    ASSERT_TRUE(RunMain("proto native int DiagBool(int id, int def);\nproto native int DiagGetValue(int id);\n"
                        "proto native void DiagRegisterMenu(int a, int b, int c);\n"
                        "int on; int off; int value;\n",
                        "DiagRegisterMenu(1, 2, 3);\non = DiagBool(4, 5);\noff = DiagBool(4, 0);\n"
                        "value = DiagGetValue(4);"))
        << LogText();
    EXPECT_EQ(IntOf("on"), 1);
    EXPECT_EQ(IntOf("off"), 0);
    EXPECT_EQ(IntOf("value"), 0);
}

TEST_F(NativesTest, LoadScriptMakesAModule)
{
    fsfix::Write(folder.File("data/scripts/extra.c"), "int extra = 3;\nvoid Bump() { extra = extra + 1; }\n");
    fsfix::Write(folder.File("data/scripts/broken.c"), "int extra = ;\n");
    fsfix::Write(folder.File("secret.c"), "int x;\n");
    ASSERT_TRUE(
        RunMain("class ScriptModule\n{\n    proto native void Release();\n}\n"
                "proto native ScriptModule LoadScript(ScriptModule parent, string file, int unused);\n"
                "ScriptModule ok; ScriptModule bad; ScriptModule outside; ScriptModule none;\n",
                "ok = LoadScript(none, \"scripts/extra.c\", 0);\nbad = LoadScript(none, \"scripts/broken.c\", 0);\n"
                "outside = LoadScript(none, \"../secret.c\", 0);"))
        << LogText();
    auto* module = static_cast<ScriptModule*>(Global("ok")->value.p);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module->CallFunction("Bump"), nullptr);
    EXPECT_EQ(module->GetVariable("extra")->value.i, 4);
    EXPECT_EQ(Global("bad")->value.p, nullptr);
    EXPECT_EQ(Global("outside")->value.p, nullptr);
}

} // namespace

namespace {

TEST_F(NativesTest, LongFatalMessagesAreWhole)
{
    ASSERT_TRUE(RunMain("proto native void Error2(string a, string b);\nstring a; string b;\n", ""));
    ASSERT_TRUE(Load("void fail() { Error2(a, b); }\n", true, "scripts/fail.c"));
    ScriptContext::m_pCurrent = context;
    const std::string a(300, 'a'), b(400, 'b');
    ASSERT_TRUE(scriptlib::StoreText(&Global("a")->value, a.c_str()));
    ASSERT_TRUE(scriptlib::StoreText(&Global("b")->value, b.c_str()));
    log.lines.clear();
    Run("fail");
    EXPECT_EQ(Logged(-1), std::vector<std::string>{a + "\n" + b});
}

TEST_F(NativesTest, TickCountAndTypeNames)
{
    ASSERT_TRUE(RunMain("proto native int TickCount(int start);\nproto string vtoa(vobject v);\n"
                        "int t0; int t1; string name; vobject none;\n",
                        "t0 = TickCount(0);\nt1 = TickCount(t0);\nname = vtoa(none);"))
        << LogText();
    EXPECT_GE(static_cast<uint>(IntOf("t1")), 0u);
    EXPECT_LT(static_cast<uint>(IntOf("t1")), 0x40000000u); // the ticks between, not since start
    EXPECT_EQ(TextOf("name"), "");
}

} // namespace
