// Starts the engine without a window or a device: a settings file in a
// temporary profile folder, the stand-in modules, a few hundred frames, a
// settings change, shutdown. Prints the console log, the error log and the
// saved settings, and exits 0 when every step worked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/qlr_memorybuffer.h"
#include "core/qlr_engine.h"
#include "core/qlr_log.h"
#include "core/qlr_standins.h"
#include "files/qlr_stream.h"
#include "files/qlr_xml.h"
#include "plat_shell.h"

using namespace qlr;

namespace {

constexpr int FRAMES = 300;

class HeadlessEngine : public Engine {
public:
    explicit HeadlessEngine(const char* commandLine) : Engine(CStr("Quellar headless"), CStr(commandLine)) {}

    // The window shell's first step, without the window: file system over
    // the profile folder, the settings document, script context, renderer.
    uint Create(void*, CStr settingsFile, CStr profileFolder) override
    {
        auto* files = new StandInFileSystem(profileFolder.cstr());
        InsertModule(files);
        char path[256];
        std::string name = std::string("$profile:") + settingsFile.cstr();
        if (!files->GetAbsoluteName(name.c_str(), path, true))
            return 0;
        m_SettingsFile = path;
        m_pSettings->Clear();
        if (!m_pSettings->LoadFile(path))
            return 0;
        SetMachineName("headless");
        GetCrashLog().SetName("crash.log");
        InstallCrashHandler();
        SetScriptContext(new StandInScriptContext(GetStaticMem()));
        m_pRenderer = new StandInRenderer(1280, 720);
        InsertModule(m_pRenderer);
        return 1;
    }

    // The second step: the video mode and the widget manager with its console.
    int Create(uint, uint, uint, bool) override
    {
        InsertModule(new StandInWidgetManager());
        ChangeSettings();
        return 1;
    }

    void SaveSettings() override
    {
        if (!m_SettingsFile.IsEmpty())
            m_pSettings->SaveFile(m_SettingsFile.cstr());
        Engine::SaveSettings();
    }

    StandInRenderer* m_pRenderer = nullptr;
};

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
    MemoryBuffer consoleBuffer;
    CMemoryOutputStream console(&consoleBuffer);
    {
        auto* engine = new HeadlessEngine("-alwaysupdate -password secret");
        engine->SetOutputStream(&console);
        if (engine->Create(nullptr, CStr("vhsettings.xml"), CStr(profile)) != 1)
            result = Fail("Create (settings)");
        else if (engine->Create(0, 1280, 720, true) != 1)
            result = Fail("Create (video)");
        else {
            engine->AppendParam(CStr("start"), engine->GetSettingsElement(CStr("gamemode"))->Attribute("start", ""));
            engine->SetRuntimeMode(true);
            LogF(0, "start parameter: %s", engine->GetParam(CStr("start")));
            for (int frame = 0; frame < FRAMES; ++frame) {
                engine->UpdateFrame(false);
                if (frame == FRAMES / 2) {
                    engine->GetSettingsElement(CStr("video"))->SetAttribute("gamma", "100");
                    engine->ChangeSettings();
                    LogF(0, "brightness after the change: %d", engine->m_pRenderer->m_iBrightness);
                }
            }
            LogF(0, "%u frames, engine time %.1f ms", engine->GetFrameCount(), engine->GetTime());
            LogF(3, "an error-level message goes to error.log");
            if (engine->GetFrameCount() != FRAMES)
                result = Fail("frame count");
        }
        engine->SetOutputStream(nullptr);
        engine->Destroy();
        delete engine;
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
