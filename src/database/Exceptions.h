// The errors the database client raises. Every one derives from Exception,
// which callers catch by reference:
//   LogicException  the client was used in a way that cannot work (no
//                   database attached, no row fetched, a column number
//                   outside the row, a value that does not fit);
//   WrongType       a column read into a destination of a type it cannot
//                   be converted to;
//   SQLException    the database engine refused a call; it carries the
//                   engine's own message and codes.
// ErrorMessage() is the short text ("Incompatible types."); what() adds
// where it happened and, for SQLException, what the engine said. Messages
// may name the server and the database path, never a password.
#pragma once

#include <exception>
#include <string>

namespace tidedb {

class Exception : public std::exception {
public:
    Exception(std::string origin, std::string message);

    const char* what() const noexcept override { return m_What.c_str(); }
    // The operation that raised it ("Statement::Get").
    const std::string& Origin() const { return m_Origin; }
    const std::string& ErrorMessage() const { return m_Message; }

protected:
    Exception(std::string origin, std::string message, const std::string& detail);

private:
    std::string m_Origin;
    std::string m_Message;
    std::string m_What;
};

class LogicException : public Exception {
public:
    using Exception::Exception;
};

class WrongType : public LogicException {
public:
    using LogicException::LogicException;
};

class SQLException : public Exception {
public:
    // engineMessage: the engine's text for its status; sqlCode and
    // engineCode: its SQLCODE and its first error code.
    SQLException(std::string origin, std::string message, std::string engineMessage, int sqlCode, long engineCode);

    const std::string& EngineMessage() const { return m_EngineMessage; }
    int SqlCode() const { return m_SqlCode; }
    long EngineCode() const { return m_EngineCode; }

private:
    std::string m_EngineMessage;
    int m_SqlCode;
    long m_EngineCode;
};

// The short texts that the client raises.
namespace messages {
constexpr const char* kUnspecifiedDatabase = "Unspecified database name.";
constexpr const char* kUnspecifiedUser = "Unspecified user name.";
constexpr const char* kAttachFailed = "isc_attach_database failed";
constexpr const char* kDetachFailed = "isc_detach_database failed";
constexpr const char* kNoDatabase = "No Database is attached.";
constexpr const char* kNoTransaction = "No Transaction or Transaction not started.";
constexpr const char* kNoResultSet = "No statement has been executed or no result set available.";
constexpr const char* kRowNotInitialized = "The row is not initialized.";
constexpr const char* kIndexOutOfRange = "Variable index out of range.";
constexpr const char* kIncompatibleTypes = "Incompatible types.";
constexpr const char* kOutOfRange = "Out of range numeric conversion !";
} // namespace messages

} // namespace tidedb
