// A headless engine for the core tests: the base engine with the stand-in
// modules the tests insert themselves.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "shell/qlr_engine.h"
#include "shell/qlr_log.h"
#include "widgets/qlr_consolewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "files/qlr_ifilesystemposix.h"
#include "files/qlr_xml.h"
#include "support/temp_folder.h"

class TestEngine : public qlr::Engine {
public:
    TestEngine(qlr::CStr name = "Test", qlr::CStr commandLine = "") : Engine(name, commandLine) {}
    using Engine::SetMachineName;
    using Engine::SetScriptContext;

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

// What the engine writes to its console output stream (LogF at levels 0 and
// 2, ConsoleMessage) while the capture lives; the engine's previous stream is
// put back afterwards. The engine must outlive the capture.
class ConsoleCapture {
public:
    explicit ConsoleCapture(qlr::Engine* engine) : m_pEngine(engine)
    {
        m_pPrevious = engine->SetOutputStream(&m_Stream);
    }
    ~ConsoleCapture() { m_pEngine->SetOutputStream(m_pPrevious); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // As written: each message with its newline and its terminating zero.
    std::string Output() const
    {
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    }
    // One entry per message, without its newline.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::string text = Output();
        size_t at = 0;
        for (size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    qlr::MemoryBuffer buffer;

private:
    qlr::Engine* m_pEngine;
    qlr::CMemoryOutputStream m_Stream{&buffer};
    qlr::COutputStream* m_pPrevious = nullptr;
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
