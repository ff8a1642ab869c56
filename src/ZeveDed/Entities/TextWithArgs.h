// A text kept unformatted for later: a localisation key or format string with
// its argument strings. Objectives keep their descriptions this way and the
// game's message log its entries; the HUD formats them when it shows them.
// The argument strings live in the engine's string pool for the whole run, so
// a record owns only its array of pointers (ended by a null entry).
#pragma once
#include "common/qlr_strings.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class TextWithArgs {
public:
    // The saved count is one byte: a record keeps at most this many arguments.
    static constexpr unsigned MAX_ARGS = 255;

    TextWithArgs() = default;
    // args ends with a null entry; null or empty gives no arguments.
    TextWithArgs(const char* text, const char* const* args) { Set(text, args); }
    TextWithArgs(const TextWithArgs& other) { Assign(other); }
    TextWithArgs& operator=(const TextWithArgs& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    virtual ~TextWithArgs() { Clear(); }

    // Text, argument count, each argument, all as the serialiser's values.
    virtual void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads what Write wrote, the arguments interned in the string pool. A
    // short or broken read leaves the record empty.
    virtual void Read(qlr::SerializeInputAdapter& in);

    void Clear();
    // Arguments past MAX_ARGS are not kept (one log line says so).
    void Set(const char* text, const char* const* args);
    void Assign(const TextWithArgs& other);

    const char* GetText() const { return m_text.cstr(); }
    // Null when there are none.
    const char* const* GetArgs() const { return m_args; }
    unsigned GetNumArgs() const;

private:
    qlr::String m_text;
    const char** m_args = nullptr;
};
