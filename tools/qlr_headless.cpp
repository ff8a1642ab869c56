// Starts the engine the way the game does, through CreateWinEngine and both
// Create steps, without a display: a settings file in a temporary profile
// folder, the engine's file system, a headless window, the renderer on the
// headless gfx9 device, the stand-in modules for the rest, a few hundred
// frames, a settings change, shutdown. Prints the console log, the device's
// calls of the last frame, the error log and the saved settings, and exits 0
// when every step worked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/qlr_memorybuffer.h"
#include "shell/qlr_engine.h"
#include "shell/qlr_log.h"
#include "standins/qlr_shellstandins.h"
#include "standins/qlr_standins.h"
#include "shell/qlr_winengine.h"
#include "common/qlr_stream.h"
#include "files/qlr_xml.h"
#include "plat_gfx9_device.h"
#include "plat_shell.h"

using namespace qlr;

namespace {

constexpr int FRAMES = 300;

std::string ReadFile(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        size_t n;
        while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
            text.append(block, n);
        std::fclose(file);
    }
    return text;
}

int Fail(const char* step)
{
    std::fprintf(stderr, "qlr_headless: %s failed\n", step);
    return 1;
}

} // namespace

int main()
{
    plat::SetHeadless(true);
    char pattern[] = "/tmp/qlr_headless_XXXXXX";
    const char* profile = mkdtemp(pattern);
    if (!profile)
        return Fail("making the profile folder");
    const std::string settingsPath = std::string(profile) + "/vhsettings.xml";
    if (FILE* file = std::fopen(settingsPath.c_str(), "w")) {
        std::fputs("<config version=\"1.0\">\n"
                   "  <video screenwidth=\"1280\" screenheight=\"720\" vsync=\"1\" gamma=\"40\"/>\n"
                   "  <gamemode start=\"menu\"/>\n"
                   "</config>\n",
                   file);
        std::fclose(file);
    }

    int result = 0;
    std::string frameCalls;
    MemoryBuffer consoleBuffer;
    CMemoryOutputStream console(&consoleBuffer);
    {
        WinEngine* engine = CreateWinEngine(CStr("Quellar headless"),
                                            CStr("-alwaysupdate -nosound -password secret"), nullptr, false);
        if (!engine)
            return Fail("CreateWinEngine");
        engine->SetOutputStream(&console);
        if (engine->Create(nullptr, CStr("vhsettings.xml"), CStr(profile)) != 1)
            result = Fail("Create (settings)");
        else if (engine->Create(0, 1280, 720, true) != 1)
            result = Fail("Create (video)");
        else {
            // The modules the shell created, in order.
            LogF(0, "shell modules: %s", GetShellModuleLog());
            engine->InsertModule(new StandInWidgetManager());
            engine->AppendParam(CStr("start"), engine->GetSettingsElement(CStr("gamemode"))->Attribute("start", ""));
            engine->SetRuntimeMode(true);
            LogF(0, "start parameter: %s", engine->GetParam(CStr("start")));
            for (int frame = 0; frame < FRAMES; ++frame) {
                engine->PumpMessages();
                engine->Input(7);
                engine->UpdateFrame(false);
                if (frame == FRAMES / 2) {
                    engine->GetSettingsElement(CStr("video"))->SetAttribute("gamma", "100");
                    engine->ChangeSettings();
                }
            }
            LogF(0, "%u frames, engine time %.1f ms", engine->GetFrameCount(), engine->GetTime());
            Renderer* renderer = engine->GetRender();
            plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
            if (!device) {
                result = Fail("the renderer's device");
            } else {
                LogF(0, "renderer: %s, %ux%u, %u presents", renderer->GetDescription(), renderer->GetSetupWidth(),
                     renderer->GetSetupHeight(), device->GetPresentCount());
                frameCalls = "device calls of the last frame:";
                const plat::gfx9::Counters& last = device->GetLastFrameCounters();
                for (uint32_t c = 0; c < plat::gfx9::CALL_COUNT; ++c)
                    if (last.calls[c])
                        frameCalls += " " + std::string(plat::gfx9::CallName(plat::gfx9::Call(c))) + " " +
                                      std::to_string(last.calls[c]);
                frameCalls += ", " + std::to_string(last.primitives) + " primitives";
                if (!last.calls[uint32_t(plat::gfx9::Call::Present)])
                    result = Fail("presenting the frames");
            }
            LogF(3, "an error-level message goes to error.log");
            if (engine->GetFrameCount() != FRAMES)
                result = Fail("frame count");
        }
        engine->SetOutputStream(nullptr);
        engine->Destroy(); // also deletes the engine
    }

    // The console stream holds each message followed by its zero byte.
    std::string text(reinterpret_cast<const char*>(consoleBuffer.GetData()), consoleBuffer.GetSize());
    for (char& c : text)
        if (c == '\0')
            c = '\n';
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\n'))
            out += text[i];
    std::printf("== console ==\n%s", out.c_str());
    std::printf("== device ==\n%s\n", frameCalls.c_str());
    GetErrorLog().Close();
    std::printf("== error.log ==\n%s", ReadFile(std::string(profile) + "/error.log").c_str());
    std::string saved = ReadFile(settingsPath);
    std::printf("== saved settings ==\n%s\n", saved.c_str());
    if (saved.find("gamma=\"100\"") == std::string::npos)
        result = Fail("saving the settings");

    std::system(("rm -rf '" + std::string(profile) + "'").c_str());
    std::printf("qlr_headless: %s\n", result == 0 ? "ok" : "failed");
    return result;
}
