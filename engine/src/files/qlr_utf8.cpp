#include "files/qlr_utf8.h"

namespace qlr {

namespace {

bool IsContinuation(uchar b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

wchar UTF8::Translate(const char*& cursor)
{
    const auto* p = reinterpret_cast<const uchar*>(cursor);
    uchar lead = p[0];
    if (lead < 0x80) {
        if (lead)
            ++cursor;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        if (!IsContinuation(p[1])) {
            ++cursor;
            return 0;
        }
        cursor += 2;
        unsigned c = ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        return c < 0x80 ? 0 : static_cast<wchar>(c);
    }
    if ((lead & 0xF0) == 0xE0) {
        // The terminator is no continuation byte, so the second test never
        // looks past it.
        if (!IsContinuation(p[1]) || !IsContinuation(p[2])) {
            ++cursor;
            return 0;
        }
        cursor += 3;
        unsigned c = ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
            return 0;
        return static_cast<wchar>(c);
    }
    // Four-byte sequences, continuation bytes and 0xF8 and above.
    ++cursor;
    return 0;
}

int UTF8::Translate(char* out, wchar c)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

bool UTF8::CheckBOM(const char*&)
{
    return true;
}

int UTF8::ToUnicode(BaseString<WStrTraits>& out, const char* text)
{
    out.Empty();
    if (!text)
        return 0;
    CheckBOM(text);
    while (*text) {
        wchar c = Translate(text);
        if (!c)
            break;
        out.Append(c);
    }
    return static_cast<int>(out.Length());
}

int UTF8::ToUnicode(wchar* out, const char* text, unsigned size)
{
    if (!out || size == 0)
        return 0;
    unsigned count = 0;
    if (text) {
        CheckBOM(text);
        while (*text && count + 1 < size) {
            wchar c = Translate(text);
            out[count++] = c;
            if (!c)
                break;
        }
    }
    out[count < size ? count : size - 1] = 0;
    return static_cast<int>(count);
}

int UTF8::ToUTF8(BaseString<CStrTraits>& out, const wchar* text)
{
    out.Empty();
    if (!text)
        return 0;
    char bytes[3];
    for (; *text; ++text)
        out.Append(bytes, static_cast<uint>(Translate(bytes, *text)));
    return static_cast<int>(out.Length());
}

int UTF8::ToUTF8(char* out, const wchar* text, unsigned size)
{
    if (!out || size == 0)
        return 0;
    unsigned used = 0;
    if (text) {
        char bytes[3];
        for (; *text; ++text) {
            unsigned n = static_cast<unsigned>(Translate(bytes, *text));
            if (used + n + 1 > size)
                break;
            for (unsigned i = 0; i < n; ++i)
                out[used++] = bytes[i];
        }
    }
    out[used] = 0;
    return static_cast<int>(used);
}

} // namespace qlr
