// Conversions between UTF-8 byte text and the engine's 16-bit wide text.
// Each 16-bit unit is encoded on its own (surrogate units too, as three
// bytes each); four-byte sequences cannot be represented and count as
// invalid. A conversion ends at the first invalid sequence and keeps what
// came before it.
#pragma once
#include "common/qlr_strings.h"

namespace qlr {

class QLR_API UTF8 {
public:
    UTF8() = default;
    UTF8(const UTF8&) = default;
    UTF8& operator=(const UTF8&) { return *this; }

    // Empties out and appends one wide character per sequence; answers the
    // length of out, or -1 (out empty) when its memory was refused.
    static int ToUnicode(BaseString<WStrTraits>& out, const char* text);
    // Stores at most size - 1 characters and a terminator that is not
    // counted. An invalid sequence stores a 0, which is counted, and ends
    // the conversion.
    static int ToUnicode(wchar* out, const char* text, unsigned size);
    // Empties out and appends the encoding of every unit; answers the bytes,
    // or -1 (out empty) when its memory was refused.
    static int ToUTF8(BaseString<CStrTraits>& out, const wchar* text);
    // out holds size bytes: whole units are written while they fit together
    // with the terminator, which always follows; answers the bytes before it.
    static int ToUTF8(char* out, const wchar* text, unsigned size);

private:
    // One sequence; 0 for an invalid one. The cursor never passes the
    // terminator nor a byte that does not continue the sequence.
    static wchar Translate(const char*& cursor);
    // The encoding of one unit into out (room for three bytes); its length.
    static int Translate(char* out, wchar c);
    // Recognises nothing yet: answers true and leaves the cursor.
    static bool CheckBOM(const char*& cursor);
};

} // namespace qlr
