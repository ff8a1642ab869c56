#include "ZeveDed/Core/AssertContext.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/qlr_logseam.h"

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
            std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
            std::vsnprintf(buffer.data(), buffer.size(), format, args);
            text.assign(buffer.data(), static_cast<std::size_t>(length));
        }
        va_end(args);
    }

    Report report;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Last.Text = text;
        m_Last.File = m_File;
        m_Last.Line = m_Line;
        ++m_Count;
        report = m_Last;
    }
    qlr::LogSeamF(2, "!!! Assert failed: %s (%s, line %d)", report.Text.c_str(), report.File.c_str(), report.Line);
    return ANSWER_CONTINUE;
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
