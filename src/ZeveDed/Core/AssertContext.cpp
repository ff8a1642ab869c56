#include "ZeveDed/Core/AssertContext.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <csignal>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include "core/qlr_logseam.h"

namespace {
// True when a debugger traces the process.
bool DebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 10, "TracerPid:") == 0)
            return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}
} // namespace

void AssertContext::SetDialog(Dialog dialog)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Dialog = dialog;
}

void AssertContext::SetLocation(const char* file, int line)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_File = file ? file : "";
    m_Line = line;
}

int AssertContext::Fail(const char* format, ...)
{
    std::string text;
    if (format) {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0) {
            const std::size_t kept = std::min(static_cast<std::size_t>(length), MAX_MESSAGE);
            std::vector<char> buffer(kept + 1);
            std::vsnprintf(buffer.data(), buffer.size(), format, args);
            text.assign(buffer.data(), kept);
        }
        va_end(args);
    }

    Report report;
    Dialog dialog;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Last.Text = text;
        m_Last.File = m_File;
        m_Last.Line = m_Line;
        ++m_Count;
        report = m_Last;
        dialog = m_Dialog;
    }
    qlr::LogSeamF(2, "!!! Assert failed: %s (%s, line %d)", report.Text.c_str(), report.File.c_str(), report.Line);
    if (!dialog)
        return ANSWER_CONTINUE;
    const int answer = dialog((report.Text + "\n").c_str(), report.File.c_str(), report.Line);
    if (answer == ANSWER_END)
        _exit(3);
    if (answer == ANSWER_DEBUG && DebuggerAttached())
        std::raise(SIGTRAP);
    return answer;
}

AssertContext::Report AssertContext::LastReport() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Last;
}

std::size_t AssertContext::ReportCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Count;
}

void AssertContext::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Last = Report();
    m_Count = 0;
}

AssertContext& GetAssertContext()
{
    static AssertContext context;
    return context;
}
