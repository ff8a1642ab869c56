// The messages of level 4 and up that a run logged, each distinct text once
// with how often it came, in the order they first came; the program prints
// them as its last lines ("level 4 x<count>: <text>"), so that what went
// wrong in a run stands together at its end, the material leaks of the
// engine's shutdown included. Safe to note from any thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class ErrorSummary {
public:
    // Distinct texts kept; further ones are only counted.
    static constexpr size_t MaxTexts = 64;

    void Note(int level, const char* text);
    // One line per text, then one for the texts beyond MaxTexts.
    std::vector<std::string> Lines() const;
    void Print(std::FILE* out) const;
    void Clear();

private:
    struct Entry {
        std::string text;
        unsigned count;
    };
    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
    unsigned m_beyond = 0;
};

ErrorSummary& GetErrorSummary();
