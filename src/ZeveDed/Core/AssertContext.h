// The game's assertion report. A failed check names its source location
// with SetLocation and then calls Fail with a printf-style message; the
// answer tells the caller what to do next (end the process, break into a
// debugger, or go on).
//
// Every report is recorded (message, file, line) and written to the log as a
// warning. Without a dialog the answer is "go on"; the game program installs
// the engine's error box as the dialog. An answer of "end" ends the process
// at once with exit code 3; "debug" breaks into an attached debugger.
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

    // Asks the user what to do about the report (message, file, line).
    using Dialog = int (*)(const char* message, const char* file, int line);
    void SetDialog(Dialog dialog);

    // The longest message kept; longer ones are cut.
    static constexpr std::size_t MAX_MESSAGE = 65536;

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
    Dialog m_Dialog = nullptr;
};

// The process-wide assertion report.
AssertContext& GetAssertContext();
