// The captures of what the engine writes for its developers, one per
// channel, for the tests. Each takes the place of whatever sink was installed
// while it lives and puts that sink back when it goes.
#pragma once
#include <string>
#include <vector>

#include "core/qlr_logseam.h"
#include "plat_debug.h"

// The log seam: one line per message as "<level> <text>" (a fatal message
// has the level -1). It stands in for the engine's log while an engine
// exists.

class LogCapture {
public:
    LogCapture() { m_Previous = qlr::SetLogSeamSink(&Sink, this, &m_PreviousUser); }
    ~LogCapture() { qlr::SetLogSeamSink(m_Previous, m_PreviousUser); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

private:
    static void Sink(int level, const char* text, void* user)
    {
        static_cast<LogCapture*>(user)->lines.push_back(std::to_string(level) + " " + text);
    }

    qlr::LogSeamSink m_Previous = nullptr;
    void* m_PreviousUser = nullptr;
};

// The debugger output of the platform layer (the memory manager's and the
// pools' reports): one entry per piece of output, as written.
class DebugOutputCapture {
public:
    DebugOutputCapture() { m_Previous = plat::SetDebugOutputSink(&Sink, this, &m_PreviousUser); }
    ~DebugOutputCapture() { plat::SetDebugOutputSink(m_Previous, m_PreviousUser); }
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    // Everything, run together.
    std::string Text() const
    {
        std::string text;
        for (const std::string& piece : lines)
            text += piece;
        return text;
    }

    std::vector<std::string> lines;

private:
    static void Sink(const char* text, void* user) { static_cast<DebugOutputCapture*>(user)->lines.push_back(text); }

    plat::DebugOutputSink m_Previous = nullptr;
    void* m_PreviousUser = nullptr;
};
