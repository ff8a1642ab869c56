// Set-up of the engine script context tests: a file system over a scratch
// folder ("data" mounted, "profile" beside it), the engine's context over
// its own pool with an error handler that records and returns, an engine
// face that records what the context asks of the engine, and scripts
// written into the data folder and loaded as the engine loads them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_services.h"
#include "files/qlr_ifilesystemposix.h"
#include "files/qlr_xml.h"
#include "plat_shell.h"
#include "script/qlr_scriptlibrary.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_entity.h"
#include "support/engine_fixture.h"
#include "support/fs_fixture.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "../world/plain_world.h"

namespace qlr_test {

using namespace qlr;

// The serial of the entity a script's word holds; 0 for none and for an
// object that is no entity.
inline unsigned EntitySerialOf(const void* word)
{
    return identity::SerialOf(dynamic_cast<const Entity*>(static_cast<const Instance*>(word)));
}

// Records run-time error reports and gives control back.
struct ErrorRecorder : VMErrorHandler {
    int Report(const char* text) override
    {
        reports.emplace_back(text);
        return 0;
    }
    std::string First() const
    {
        if (reports.empty())
            return "";
        return reports.front().substr(0, reports.front().find('\n'));
    }
    std::vector<std::string> reports;
};

// The engine as the context sees it.
class FakeEngine : public EngineService {
public:
    double GetTimeSlice() const override { return slice; }
    double GetTime() const override { return time; }
    uint GetSignedUsers() override { return 1; }
    TiXmlElement* GetSettingsElement(CStr name) override
    {
        return settings && name.cstr() && settings->Value() && std::strcmp(name.cstr(), settings->Value()) == 0
                   ? settings
                   : nullptr;
    }
    void BeforeReset() override {}
    void AfterReset() override {}
    WidgetManagerService* GetWidgetManager() const override { return widgets; }
    InputDeviceService* GetInputDevice() const override { return input; }
    Module* GetSoundSystem() const override { return sound; }
    Module* GetPhysicsManager() const override { return physics; }
    uint OpenVideo(void*, CStr name) override
    {
        opened.emplace_back(name.cstr() ? name.cstr() : "");
        return videoWorks ? 1 : 0;
    }
    void CloseVideo() override { ++closed; }
    void WriteErrorLog(const char* text) override { errorLog.emplace_back(text); }
    void ReportFatalError(const char* text) override { fatal.emplace_back(text); }

    double slice = 0.0;
    // The engine's clock in milliseconds.
    double time = 0.0;
    TiXmlElement* settings = nullptr; // the one settings element there is
    WidgetManagerService* widgets = nullptr;
    InputDeviceService* input = nullptr;
    Module* sound = nullptr;
    Module* physics = nullptr;
    bool videoWorks = true;
    std::vector<std::string> opened;
    int closed = 0;
    std::vector<std::string> errorLog;
    std::vector<std::string> fatal;
};

class ScriptAPITest : public ::testing::Test {
protected:
    static constexpr uint POOL_SIZE = 1 << 20;

    void SetUp() override
    {
        savedStatic = g_pStatic;
        savedEngine = GetEngineService();
        SetEngineService(&engine);
        fs = NewFileSystem(folder.File("profile"));
        fs->SetCurrent();
        ASSERT_TRUE(std::filesystem::create_directories(folder.File("data/scripts")));
        ASSERT_TRUE(fs->Add(folder.File("data").c_str(), 1, "data", 0));
        QuellarScriptContext::ResetAPIDeclared();
        QuellarScriptContext::SetCompilerOptions(10, false);
        pool = CreateStaticBuffer(POOL_SIZE, 0);
        ASSERT_NE(pool, nullptr);
        context = new QuellarScriptContext(pool);
        ASSERT_TRUE(context->IsInitialized());
        context->SetVMErrorHandler(&errors);
        SeedScriptRandom(1);
    }
    void TearDown() override
    {
        delete context;
        delete pool;
        g_pStatic = savedStatic;
        BaseWorld::m_pCurrent = nullptr;
        SetRecordingVideo(false);
        delete fs;
        SetEngineService(savedEngine);
    }

    // A fresh context (and API) in place of the one there is.
    void Recreate()
    {
        delete context;
        delete pool;
        QuellarScriptContext::ResetAPIDeclared();
        pool = CreateStaticBuffer(POOL_SIZE, 0);
        context = new QuellarScriptContext(pool);
        context->SetVMErrorHandler(&errors);
    }
    // Writes the script into the data folder under the name and loads it.
    bool Load(const std::string& text, bool link = true, const std::string& name = "scripts/test.c")
    {
        fsfix::Write(folder.File("data/" + name), text);
        return context->LoadScript(name.c_str(), link);
    }
    // Runs a global function of the context; false when it is missing.
    bool Run(const char* function = "main") { return context->CallFunction(function) != nullptr; }

    Variable* Global(const char* name) { return context->GetVariable(name); }
    int IntOf(const char* name)
    {
        const Variable* v = Global(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value.i : 0;
    }
    float FloatOf(const char* name)
    {
        const Variable* v = Global(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value.f : 0.0f;
    }
    std::string TextOf(const char* name)
    {
        const Variable* v = Global(name);
        EXPECT_NE(v, nullptr) << name;
        return v && v->value.GetString() ? v->value.GetString() : "<null>";
    }
    std::vector<float> FloatsOf(const char* name, uint count)
    {
        const Variable* v = Global(name);
        EXPECT_TRUE(v && v->IsPtr()) << name;
        std::vector<float> out;
        if (v && v->IsPtr())
            out.assign(static_cast<const float*>(v->value.p), static_cast<const float*>(v->value.p) + count);
        return out;
    }
    // The lines the log received at a level, without the level.
    std::vector<std::string> Logged(int level) const
    {
        std::vector<std::string> out;
        const std::string prefix = std::to_string(level) + " ";
        for (const std::string& line : log.lines) {
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line.substr(prefix.size()));
        }
        return out;
    }
    // Everything the log received, one line each.
    std::string LogText() const
    {
        std::string text;
        for (const std::string& line : log.lines)
            text += line + "\n";
        return text;
    }
    std::string DataFile(const std::string& name) { return fsfix::ReadFileText(folder.File("data/" + name)); }
    std::string ProfileFile(const std::string& name) { return fsfix::ReadFileText(folder.File("profile/" + name)); }

    TempFolder folder;
    IFileSystemPosix* fs = nullptr;
    StaticBuffer* pool = nullptr;
    QuellarScriptContext* context = nullptr;
    ErrorRecorder errors;
    FakeEngine engine;
    LogCapture log;
    StaticBuffer* savedStatic = nullptr;
    EngineService* savedEngine = nullptr;
};

} // namespace qlr_test
