// The game's assertion report. A failed check names its source location
// with SetLocation and then calls Fail with a printf-style message; the
// answer tells the caller what to do next (end the process, break into a
// debugger, or go on).
//
// This is the report's least form: it records the assertion (message, file,
// line), writes a warning line to the log and always answers "go on". The
// game shell replaces the answer with its error box once it exists.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

class AssertContext {
public:
    enum Answer : int {
        ANSWER_END = 0,      // end the process
        ANSWER_DEBUG = 1,    // break into a debugger
        ANSWER_CONTINUE = 2, // let the caller go on (any other value does the same)
    };

    struct Report {
        std::string Text;
        std::string File;
        int Line = 0;
    };

    // Names the source file and line of the next Fail.
    void SetLocation(const char* file, int line);

    // Formats the message, records it with the location set last, and
    // answers what the caller should do.
    int Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // What was recorded: the latest report and how many there were since
    // the last Clear.
    Report LastReport() const;
    std::size_t ReportCount() const;
    void Clear();

private:
    mutable std::mutex m_Lock;
    std::string m_File;
    int m_Line = 0;
    Report m_Last;
    std::size_t m_Count = 0;
};

// The process-wide assertion report.
AssertContext& GetAssertContext();
