#include "ZeveDed/Entities/ScriptedList.h"

void ScriptedList::Parse(const char* text)
{
    m_text = text ? text : "";
    m_cursor = 0;
    if (!m_text.empty() && m_text.find(';') == std::string::npos)
        m_text += ';';
}

std::string ScriptedList::ReadToken()
{
    if (m_cursor > m_text.size())
        return std::string();
    const std::size_t end = m_text.find(';', m_cursor);
    if (end == std::string::npos)
        return std::string();
    std::string token = m_text.substr(m_cursor, end - m_cursor);
    m_cursor = static_cast<std::uint32_t>(end + 1);
    return token;
}
