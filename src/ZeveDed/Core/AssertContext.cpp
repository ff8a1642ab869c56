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
    // Reports come by the thousand when a table's rows name IDs that
    // another table lacks: a short message is formatted once, on the stack,
    // and nothing is copied unless a dialog asks.
    char local[512];
    std::vector<char> longer;
    const char* text = "";
    std::size_t length = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        const int needed = std::vsnprintf(local, sizeof local, format, copy);
        va_end(copy);
        if (needed > 0 && static_cast<std::size_t>(needed) < sizeof local) {
            text = local;
            length = static_cast<std::size_t>(needed);
        } else if (needed > 0) {
            length = std::min(static_cast<std::size_t>(needed), MAX_MESSAGE);
            longer.resize(length + 1);
            std::vsnprintf(longer.data(), longer.size(), format, args);
            text = longer.data();
        }
        va_end(args);
    }

    // The location as it stood, kept from report to report (no allocation
    // once it holds a name).
    thread_local std::string file;
    int line = 0;
    Dialog dialog = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Last.Text.assign(text, length);
        m_Last.File = m_File;
        m_Last.Line = m_Line;
        ++m_Count;
        dialog = m_Dialog;
        file = m_File;
        line = m_Line;
    }
    qlr::LogSeamF(2, "!!! Assert failed: %s (%s, line %d)", text, file.c_str(), line);
    if (!dialog)
        return ANSWER_CONTINUE;
    const std::string message = std::string(text, length) + "\n";
    const std::string where = file;
    const int answer = dialog(message.c_str(), where.c_str(), line);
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
