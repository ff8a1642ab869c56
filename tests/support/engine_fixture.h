// A headless engine for the core tests: the base engine with the stand-in
// modules the tests insert themselves.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/qlr_engine.h"
#include "shell/qlr_log.h"
#include "standins/qlr_standins.h"
#include "files/qlr_ifilesystemposix.h"
#include "files/qlr_xml.h"

class TestEngine : public qlr::Engine {
public:
    TestEngine(qlr::CStr name = "Test", qlr::CStr commandLine = "") : Engine(name, commandLine) {}
    using Engine::SetScriptContext;
    using Engine::SetMachineName;

    // What the window shell does with the settings file: load it into the
    // document, and write the document back when saving.
    bool LoadSettings(const std::string& path)
    {
        m_SettingsFile = path.c_str();
        m_pSettings->Clear();
        return m_pSettings->LoadFile(path.c_str());
    }
    void SaveSettings() override
    {
        if (!m_SettingsFile.IsEmpty())
            m_pSettings->SaveFile(m_SettingsFile.cstr());
        Engine::SaveSettings();
    }

    // Resize calls, as "width x height windowed vsync".
    std::string resizes;
    bool Resize(qlr::uint width, qlr::uint height, qlr::uint, bool windowed, bool vsync) override
    {
        resizes += std::to_string(width) + "x" + std::to_string(height) + (windowed ? " w" : " f") +
                   (vsync ? " v;" : " -;");
        return true;
    }
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/qlr_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Path = made ? made : "/tmp";
    }
    // A folder shared with the death-test child of this test, which runs the
    // test body again in a new process: the first run names it in the
    // environment variable, the child finds it there and leaves it alone.
    explicit TempFolder(const char* variable)
    {
        if (const char* inherited = std::getenv(variable)) {
            m_Path = inherited;
            m_bOwned = false;
            return;
        }
        char pattern[] = "/tmp/qlr_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Path = made ? made : "/tmp";
        setenv(variable, m_Path.c_str(), 1);
        m_Variable = variable;
    }
    ~TempFolder()
    {
        if (!m_Variable.empty())
            unsetenv(m_Variable.c_str());
        if (m_bOwned)
            std::system(("rm -rf '" + m_Path + "'").c_str());
    }
    const std::string& Path() const { return m_Path; }
    std::string File(const char* name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
    std::string m_Variable;
    bool m_bOwned = true;
};

inline std::string ReadWholeFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string();
    std::string text;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
        text.append(block, n);
    std::fclose(file);
    return text;
}

// The engine's file system over a profile folder, with a small page cache:
// "$profile:" names resolve into that folder.
inline qlr::IFileSystemPosix* NewFileSystem(const std::string& profileFolder)
{
    return new qlr::IFileSystemPosix(profileFolder.c_str(), false, 16);
}

// Deletes an engine after its Destroy.
struct EngineDeleter {
    void operator()(TestEngine* engine) const
    {
        engine->Destroy();
        delete engine;
    }
};
