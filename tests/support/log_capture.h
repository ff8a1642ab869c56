// The one capture of log messages for the tests: everything the engine's
// parts write through the log seam while the capture lives, one line per
// message as "<level> <text>" (a fatal message has the level -1). It takes
// the place of whatever sink was installed (the engine's log while an engine
// exists) and puts that sink back when it goes.
#pragma once
#include <string>
#include <vector>

#include "core/qlr_logseam.h"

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
