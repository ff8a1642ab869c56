// A list of names kept in one string, each name ended by ';', read token by
// token from a cursor. Characters after the last ';' are no token, with one
// exception made when the text is parsed: a text without any ';' is taken
// as one name.
#pragma once

#include <cstdint>
#include <string>

class ScriptedList {
public:
    // Empties the list and keeps the text; a non-empty text without ';'
    // gets one appended.
    void Parse(const char* text);
    void Rewind() { m_cursor = 0; }
    // The characters from the cursor to the next ';', the cursor moved past
    // it; empty (the cursor kept) when no ';' follows.
    std::string ReadToken();
    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
    std::uint32_t m_cursor = 0;
};
