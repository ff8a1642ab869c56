#include "ZeveDed/Shell/ErrorSummary.h"

void ErrorSummary::Note(int level, const char* text)
{
    if (level < 4 || !text)
        return;
    // One line a message: its line ends become blanks, the last ones go.
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::lock_guard<std::mutex> hold(m_lock);
    for (Entry& entry : m_entries)
        if (entry.text == line) {
            ++entry.count;
            return;
        }
    if (m_entries.size() < MaxTexts)
        m_entries.push_back({line, 1});
    else
        ++m_beyond;
}

std::vector<std::string> ErrorSummary::Lines() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> lines;
    for (const Entry& entry : m_entries)
        lines.push_back("level 4 x" + std::to_string(entry.count) + ": " + entry.text);
    if (m_beyond)
        lines.push_back("level 4 x" + std::to_string(m_beyond) + ": (messages beyond the first " +
                        std::to_string(MaxTexts) + " texts)");
    return lines;
}

void ErrorSummary::Print(std::FILE* out) const
{
    for (const std::string& line : Lines())
        std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

void ErrorSummary::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.clear();
    m_beyond = 0;
}

ErrorSummary& GetErrorSummary()
{
    static ErrorSummary summary;
    return summary;
}
