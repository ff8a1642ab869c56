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
    // Every sequence is at least one byte: the byte count bounds the
    // characters, so the string grows once and not eight characters at a
    // time.
    const uint bytes = qlr::strlen(text);
    if (bytes == 0)
        return 0;
    if (!out.Reserve(bytes))
        return -1;
    wchar chunk[512];
    bool ended = false;
    while (!ended && *text) {
        uint n = 0;
        while (n < sizeof chunk / sizeof *chunk) {
            auto b = static_cast<uchar>(*text);
            if (b && b < 0x80) { // plain ASCII: one unit per byte
                chunk[n++] = b;
                ++text;
                continue;
            }
            if (!b)
                break;
            wchar c = Translate(text);
            if (!c) {
                ended = true;
                break;
            }
            chunk[n++] = c;
        }
        if (!*text)
            ended = true;
        out.Append(chunk, n); // within the reserved room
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
        while (count + 1 < size) {
            auto b = static_cast<uchar>(*text);
            if (b && b < 0x80) {
                out[count++] = b;
                ++text;
                continue;
            }
            if (!b)
                break;
            wchar c = Translate(text);
            out[count++] = c;
            if (!c)
                break;
        }
    }
    out[count < size ? count : size - 1] = 0;
    return static_cast<int>(count);
}

namespace {

// The UTF-8 length of one unit.
inline unsigned EncodedLength(wchar c)
{
    return c < 0x80 ? 1u : c < 0x800 ? 2u : 3u;
}

// Encodes units from text into out until the terminator or until `units`
// units are done; answers the bytes written (at most 3 per unit).
inline unsigned EncodeUnits(char* out, const wchar*& text, unsigned units)
{
    char* o = out;
    const wchar* p = text;
    for (; units > 0; --units) {
        wchar c = *p;
        if (c < 0x80) {
            if (!c)
                break;
            *o++ = static_cast<char>(c);
            ++p;
            continue;
        }
        if (c < 0x800) {
            o[0] = static_cast<char>(0xC0 | (c >> 6));
            o[1] = static_cast<char>(0x80 | (c & 0x3F));
            o += 2;
        } else {
            o[0] = static_cast<char>(0xE0 | (c >> 12));
            o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            o[2] = static_cast<char>(0x80 | (c & 0x3F));
            o += 3;
        }
        ++p;
    }
    text = p;
    return static_cast<unsigned>(o - out);
}

} // namespace

int UTF8::ToUTF8(BaseString<CStrTraits>& out, const wchar* text)
{
    out.Empty();
    if (!text)
        return 0;
    // The exact length first, so the string grows once.
    uint64 bytes = 0;
    for (const wchar* p = text; *p; ++p)
        bytes += EncodedLength(*p);
    if (bytes == 0)
        return 0;
    if (bytes > 0x7FFFFFF0u || !out.Reserve(static_cast<uint>(bytes)))
        return -1;
    char chunk[1536];
    while (*text) {
        unsigned n = EncodeUnits(chunk, text, sizeof chunk / 3);
        out.Append(chunk, n); // within the reserved room
    }
    return static_cast<int>(out.Length());
}

int UTF8::ToUTF8(char* out, const wchar* text, unsigned size)
{
    if (!out || size == 0)
        return 0;
    unsigned used = 0;
    if (text) {
        while (*text) {
            // While three bytes a unit and the terminator surely fit, no
            // unit needs its own check.
            unsigned room = size - used - 1;
            if (room >= 3 * 16) {
                used += EncodeUnits(out + used, text, room / 3);
                continue;
            }
            char bytes[3];
            unsigned n = static_cast<unsigned>(Translate(bytes, *text));
            if (used + n + 1 > size)
                break;
            for (unsigned i = 0; i < n; ++i)
                out[used++] = bytes[i];
            ++text;
        }
    }
    out[used] = 0;
    return static_cast<int>(used);
}

} // namespace qlr
