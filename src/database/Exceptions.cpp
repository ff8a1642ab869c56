#include "database/Exceptions.h"

#include <utility>

namespace tidedb {

Exception::Exception(std::string origin, std::string message)
    : Exception(std::move(origin), std::move(message), std::string())
{
}

Exception::Exception(std::string origin, std::string message, const std::string& detail)
    : m_Origin(std::move(origin)), m_Message(std::move(message))
{
    m_What = m_Origin.empty() ? m_Message : m_Origin + ": " + m_Message;
    if (!detail.empty())
        m_What += " (" + detail + ")";
}

namespace {

std::string EngineDetail(const std::string& engineMessage, int sqlCode, long engineCode)
{
    std::string detail = engineMessage;
    if (!detail.empty())
        detail += "; ";
    return detail + "SQLCODE " + std::to_string(sqlCode) + ", engine code " + std::to_string(engineCode);
}

} // namespace

SQLException::SQLException(std::string origin, std::string message, std::string engineMessage, int sqlCode,
                           long engineCode)
    : Exception(std::move(origin), std::move(message), EngineDetail(engineMessage, sqlCode, engineCode)),
      m_EngineMessage(std::move(engineMessage)), m_SqlCode(sqlCode), m_EngineCode(engineCode)
{
}

} // namespace tidedb
