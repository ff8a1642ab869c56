// The XML document model of files/qlr_xml.h at work: the settings document
// and most XML files the engine and the game read go through it, often many
// small ones and on any thread (a loader thread parses while the main thread
// does). Parsing walks the text once, node by node (Identify picks the kind
// from the bytes at hand), and collects texts and attribute values in the
// calling thread's own work buffers before they are kept; the nodes and
// texts a document's parser makes are carved from the document's blocks and
// go with it, while nodes made by hand come from the small-block allocator,
// which is why nodes are deleted through the destroying delete of
// TiXmlBase. A refused allocation fails the step that asked for it: the
// document records error 3, and a copy that came out short is dropped
// rather than kept incomplete. Printing escapes straight into the stream
// and writes what would not read back as it stands as a reference, so that
// a saved file reads back to the same tree. The row and column of an error
// come from TiXmlParsingData, which stamps positions lazily from the last
// one.
#include "files/qlr_xml.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/qlr_refcount.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "files/qlr_vfile.h"
#include "qlr_xmlbytes.h"

namespace qlr {

const char* const TiXmlBase::errorString[XML_ERROR_STRING_COUNT + 1] = {
    "No error",
    "Error",
    "Failed to open file",
    "Memory allocation failed.",
    "Error parsing Element.",
    "Failed to read Element name",
    "Error reading Element value.",
    "Error reading Attributes.",
    "Error: empty tag.",
    "Error reading end tag.",
    "Error parsing Unknown.",
    "Error parsing Comment.",
    "Error parsing Declaration.",
    "Error document empty.",
    "Error null (0) or unexpected EOF found in input stream.",
    "Error parsing CDATA.",
    "",
};

StaticBuffer* TiXmlDocument::staticBuffer = nullptr;

namespace {

// Whether a fresh copy holds everything of its source one level deep: the
// value, the attributes and the number of children. A text, attribute or
// child that memory refused is missing from the copy; a child copy checks
// itself the same way and is missing when it fell short.
bool WholeCopy(const TiXmlNode& from, TiXmlNode* to)
{
    if (!to)
        return false;
    if (std::strcmp(from.Value(), to->Value()) != 0)
        return false;
    const TiXmlNode* a = from.FirstChild();
    const TiXmlNode* b = to->FirstChild();
    for (; a && b; a = a->NextSibling(), b = b->NextSibling()) {
    }
    if (a || b)
        return false;
    if (const TiXmlElement* e = from.ToElement()) {
        const TiXmlAttribute* x = e->FirstAttribute();
        const TiXmlAttribute* y = to->ToElement()->FirstAttribute();
        for (; x && y; x = x->Next(), y = y->Next())
            if (std::strcmp(x->Name(), y->Name()) != 0 || std::strcmp(x->Value(), y->Value()) != 0)
                return false;
        if (x || y)
            return false;
    }
    return true;
}

// The copy when whole, else nothing.
TiXmlNode* KeepWhole(const TiXmlNode& from, TiXmlNode* to)
{
    if (to && !WholeCopy(from, to)) {
        delete to;
        return nullptr;
    }
    return to;
}

// Shared by every document; atomic because any thread may parse.
std::atomic<bool> g_CondenseWhiteSpace{true};

// The work buffers of one thread: texts and attribute values are collected
// here, so their storage is reused across parses. Each thread has its own,
// so a loader thread can parse while the main thread does. The storage goes
// back on a full flush (level 100) or when the thread ends. (Printing
// escapes straight into the stream and needs no buffer.)
class WorkBuffers : public FlushableObject {
public:
    WorkBuffers() { MemoryManager::RegisterFlushableObject(this); }
    ~WorkBuffers() override { MemoryManager::UnregisterFlushableObject(this); }

    void Flush(uint level) override
    {
        if (level < 100)
            return;
        // The owner may be parsing right now: wait for it.
        ScopedLock lock(&m_Lock);
        text.Empty();
        attribute.Empty();
    }

    CriticalSection m_Lock;
    String text;
    String attribute;
};

WorkBuffers& Work()
{
    static thread_local WorkBuffers buffers;
    return buffers;
}

// Set when a write to the stream being printed to came up short; SaveFile
// answers it.
thread_local bool t_WriteFailed = false;

// Holds this thread's work buffers against a flush for a whole parse.
class UseWork {
public:
    UseWork() : m_Lock(&Work().m_Lock) {}

private:
    ScopedLock m_Lock;
};

void Clear(String& s)
{
    s.SetLength(0);
}

// A node or attribute the parser makes: in the document's blocks when there
// is a document.
template <class T, class... Args> T* NewParsed(TiXmlDocument* document, Args... args)
{
    return document ? document->MakeKept<T>(args...) : new T(args...);
}

// Sets a parsed text: in the document's blocks when there is a document.
bool Keep(TiXmlDocument* document, String& s, const char* text, uint n)
{
    return document ? document->KeepText(s, text, n) : s.Assign(text, n);
}

// Room for `extra` more characters. The work buffers collect texts piece by
// piece, so they grow geometrically rather than by the string's fixed slack.
bool Room(String& s, uint extra)
{
    constexpr uint kLimit = 0x7FFFFFF0u;
    const uint length = s.Length();
    if (extra > kLimit - length)
        return false;
    const uint need = length + extra;
    if (need <= s.Capacity())
        return true;
    const uint doubled = s.Capacity() > kLimit / 2 ? kLimit : s.Capacity() * 2;
    return s.Reserve(need > doubled ? need : doubled);
}

bool Put(String& s, const char* text, uint n)
{
    return Room(s, n) && s.Append(text, n);
}

// Records a refused allocation on the document (when there is one); answers
// null, the failure of every reading step.
const char* OutOfMemory(TiXmlDocument* document)
{
    if (document)
        document->SetError(TiXmlBase::XML_ERROR_OUT_OF_MEMORY, nullptr, nullptr, XML_ENCODING_UNKNOWN);
    return nullptr;
}

const uchar kUtf8Lead[] = {0xEF, 0xBB, 0xBF};

int Utf8ByteLength(uchar lead)
{
    if (lead < 0xC2)
        return 1;
    if (lead <= 0xDF)
        return 2;
    if (lead <= 0xEF)
        return 3;
    if (lead <= 0xF4)
        return 4;
    return 1;
}

bool IsContinuation(char c)
{
    return (static_cast<uchar>(c) & 0xC0) == 0x80;
}

using xmlbytes::IsNameStart;
using xmlbytes::IsWhiteSpace;
using xmlbytes::NameEnd;

// The three byte sequences that UTF-8 white-space skipping passes over.
bool IsSkippedUtf8(const char* p)
{
    auto* u = reinterpret_cast<const uchar*>(p);
    return u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)));
}

// Null when p is null or at the end; else the first byte that is not white
// space (which may be the end).
const char* SkipWhiteSpace(const char* p, TiXmlEncoding encoding)
{
    if (!p || !*p)
        return nullptr;
    while (*p) {
        if (encoding == XML_ENCODING_UTF8 && IsSkippedUtf8(p))
            p += 3;
        else if (IsWhiteSpace(*p))
            ++p;
        else
            break;
    }
    return p;
}

bool StartsWith(const char* p, const char* tag)
{
    if (!p)
        return false;
    while (*tag) {
        if (*p != *tag)
            return false;
        ++p;
        ++tag;
    }
    return true;
}

bool StartsWithNoCase(const char* p, const char* tag)
{
    if (!p)
        return false;
    while (*tag) {
        if (!*p || FoldAscii(*p) != FoldAscii(*tag))
            return false;
        ++p;
        ++tag;
    }
    return true;
}

// The bytes of a code point: UTF-8 (nothing above 0x1FFFFF), or its low
// byte in other encodings. Answers the count.
int EncodeCodePoint(uint64 code, char* bytes, TiXmlEncoding encoding)
{
    if (encoding != XML_ENCODING_UTF8) {
        bytes[0] = static_cast<char>(code & 0xFF);
        return 1;
    }
    if (code < 0x80) {
        bytes[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (code >> 6));
        bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (code >> 12));
        bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    if (code <= 0x1FFFFF) {
        bytes[0] = static_cast<char>(0xF0 | (code >> 18));
        bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
        return 4;
    }
    return 0;
}

struct Entity {
    const char* text;
    uint length;
    char value;
};
const Entity kEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes the reference at p ("&...") into out. Answers the position after
// it; null when it is malformed, or when out cannot grow (*refused is then
// set).
const char* GetEntity(const char* p, String& out, TiXmlEncoding encoding, bool* refused)
{
    char bytes[4];
    int n = 1;
    const char* next;
    if (p[1] == '#') {
        bool hex = p[2] == 'x';
        const char* digits = p + (hex ? 3 : 2);
        const char* end = std::strchr(digits, ';');
        if (!end || end == digits)
            return nullptr;
        uint64 code = 0;
        for (const char* q = digits; q < end; ++q) {
            int d = hex ? HexDigit(*q) : (*q >= '0' && *q <= '9' ? *q - '0' : -1);
            if (d < 0)
                return nullptr;
            code = code * (hex ? 16 : 10) + static_cast<uint64>(d);
            if (code > 0xFFFFFFFFull)
                code = 0xFFFFFFFFull; // far past any code point; stays there
        }
        n = EncodeCodePoint(code, bytes, encoding);
        next = end + 1;
    } else {
        bytes[0] = '&'; // any other "&" is kept as it stands
        next = p + 1;
        for (const Entity& e : kEntities) {
            if (std::strncmp(p, e.text, e.length) == 0) {
                bytes[0] = e.value;
                next = p + e.length;
                break;
            }
        }
    }
    if (!Put(out, bytes, static_cast<uint>(n))) {
        *refused = true;
        return nullptr;
    }
    return next;
}

// Reads up to the end marker into text (through the work buffer), with
// white space condensed when trimming is asked and condensing is on.
// Answers the position after the marker, or the end of the text when there
// is no marker (found then false); null for a malformed reference or a
// refused allocation (recorded on the document as error 3).
//
// Bytes are taken one for one: a UTF-8 lead byte and the continuation bytes
// after it can be neither markup, white space nor a reference, so a sequence
// is copied whole without being told apart, and a lead byte without its
// continuation bytes is taken alone rather than swallowing what follows.
// Which of the thread's work buffers a text collects in when it is not one
// plain run.
enum class WorkFor { Text, Attribute };

const char* ReadText(TiXmlDocument* document, const char* p, String* text, WorkFor buffer, bool trim,
                     const char* marker, TiXmlEncoding encoding, bool* found = nullptr)
{
    if (found)
        *found = false;
    const char first = marker[0];
    // Most markers are one byte (a quote, "<"): found where their byte is.
    const size_t markerLength = first && !marker[1] ? 1 : std::strlen(marker);
    auto atMarker = [marker, markerLength](const char* q) { return markerLength == 1 || StartsWith(q, marker); };
    const bool condense = trim && g_CondenseWhiteSpace.load(std::memory_order_relaxed);
    if (condense)
        while (*p && IsWhiteSpace(*p))
            ++p;
    // The end of a run of plain bytes: up to a reference, the marker's first
    // byte, the end, or (condensing) white space.
    auto runEnd = [first, condense](const char* q) {
        if (condense) {
            while (*q && *q != '&' && *q != first && !IsWhiteSpace(*q))
                ++q;
        } else {
            while (*q && *q != '&' && *q != first)
                ++q;
        }
        return q;
    };
    {
        // Most texts are one plain run up to the marker: kept straight from
        // the input, without the work buffer.
        const char* q = runEnd(p);
        if (*q == first && atMarker(q)) {
            if (!Keep(document, *text, p, static_cast<uint>(q - p)))
                return OutOfMemory(document);
            if (found)
                *found = true;
            return q + markerLength;
        }
    }
    // Reached only here: the buffers are the thread's own.
    String& work = buffer == WorkFor::Attribute ? Work().attribute : Work().text;
    Clear(work);
    while (*p) {
        if (*p == first && atMarker(p))
            break;
        const char* run = p;
        p = runEnd(p);
        if (p > run) {
            if (!Put(work, run, static_cast<uint>(p - run)))
                return OutOfMemory(document);
            continue;
        }
        if (*p == '&') {
            bool refused = false;
            p = GetEntity(p, work, encoding, &refused);
            if (!p)
                return refused ? OutOfMemory(document) : nullptr;
        } else if (*p == first) {
            // The marker's first byte without the rest of the marker.
            if (!Put(work, p, 1))
                return OutOfMemory(document);
            ++p;
        } else {
            // A run of white space between two other characters: one space.
            while (*p && IsWhiteSpace(*p))
                ++p;
            if (*p && !StartsWith(p, marker) && !Put(work, " ", 1))
                return OutOfMemory(document);
        }
    }
    if (!Keep(document, *text, work.cstr(), work.Length()))
        return OutOfMemory(document);
    if (!*p)
        return p;
    if (found)
        *found = true;
    return p + markerLength;
}

// Writes to the stream being printed to, remembering a short write.
void Write(COutputStream& stream, const char* text, size_t length)
{
    if (length && stream.Write(text, static_cast<int>(length)) != static_cast<int>(length))
        t_WriteFailed = true;
}

void Write(COutputStream& stream, const char* text)
{
    Write(stream, text, std::strlen(text));
}

// The length of the complete hexadecimal reference at s ("&#x", one or more
// hexadecimal digits, ";"), or 0 when there is none.
uint HexReferenceLength(const char* s, uint length)
{
    if (length < 5 || s[1] != '#' || s[2] != 'x')
        return 0;
    uint i = 3;
    while (i < length && HexDigit(s[i]) >= 0)
        ++i;
    return i > 3 && i < length && s[i] == ';' ? i + 1 : 0;
}

// Bytes that escaping replaces: the markup characters and control bytes.
struct EscapeTable {
    bool special[256] = {};
    constexpr EscapeTable()
    {
        for (int c = 0; c < 0x20; ++c)
            special[c] = true;
        for (uchar c : {'&', '<', '>', '"', '\''})
            special[c] = true;
    }
};
constexpr EscapeTable kEscape;

// Escapes text into a sink with Plain (const char*, uint) for runs that stay
// as they are and Entity (const char*, uint) for replacements: "&" becomes
// "&amp;" unless it starts a complete hexadecimal reference, which is kept;
// "<", ">", the quotes become their named references; a byte below 0x20
// becomes "&#x" two upper-case hexadecimal digits ";". Everything else, 0x80
// and above included, stays. Plain runs are handed over whole.
template <class Sink> void Escape(const char* s, uint length, Sink& sink)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    uint run = 0;
    for (uint i = 0; i < length; ++i) {
        auto c = static_cast<uchar>(s[i]);
        if (!kEscape.special[c])
            continue;
        if (c == '&') {
            if (uint n = HexReferenceLength(s + i, length - i)) {
                i += n - 1; // kept in the run
                continue;
            }
        }
        if (i > run)
            sink.Plain(s + run, i - run);
        run = i + 1;
        switch (c) {
        case '&':
            sink.Entity("&amp;", 5);
            break;
        case '<':
            sink.Entity("&lt;", 4);
            break;
        case '>':
            sink.Entity("&gt;", 4);
            break;
        case '"':
            sink.Entity("&quot;", 6);
            break;
        case '\'':
            sink.Entity("&apos;", 6);
            break;
        default: {
            const char ref[6] = {'&', '#', 'x', hexDigits[c >> 4], hexDigits[c & 15], ';'};
            sink.Entity(ref, 6);
        }
        }
    }
    if (length > run)
        sink.Plain(s + run, length - run);
}

// Counts the escaped length.
struct EscapedLength {
    uint64 length = 0;
    void Plain(const char*, uint n) { length += n; }
    void Entity(const char*, uint n) { length += n; }
};

// Appends to a string whose room was reserved beforehand.
struct StringSink {
    String& out;
    void Plain(const char* s, uint n) { out.Append(s, n); }
    void Entity(const char* s, uint n) { out.Append(s, n); }
};

// Gathers printed pieces (tags, names, references, short runs) in a small
// buffer so that the stream sees few, long writes; long runs go straight
// through. Needs no memory of its own.
class PrintSink {
public:
    explicit PrintSink(COutputStream& stream) : m_Stream(stream) {}
    ~PrintSink() { Flush(); }
    PrintSink(const PrintSink&) = delete;
    PrintSink& operator=(const PrintSink&) = delete;

    void Put(const char* s, uint n)
    {
        if (n > sizeof m_Buffer / 2) {
            Flush();
            Write(m_Stream, s, n);
            return;
        }
        if (m_Used + n > sizeof m_Buffer)
            Flush();
        std::memcpy(m_Buffer + m_Used, s, n);
        m_Used += n;
    }
    void Put(const char* s) { Put(s, static_cast<uint>(std::strlen(s))); }
    void Put(const String& s) { Put(s.cstr(), s.Length()); }
    void Indent(int depth)
    {
        static const char spaces[] = "                                                                ";
        uint n = static_cast<uint>(depth > 0 ? depth : 0) * 4;
        while (n > 0) {
            uint step = n < sizeof spaces - 1 ? n : sizeof spaces - 1;
            Put(spaces, step);
            n -= step;
        }
    }
    void Escaped(const String& s) { Escape(s.cstr(), s.Length(), *this); }

    // The sink of Escape.
    void Plain(const char* s, uint n) { Put(s, n); }
    void Entity(const char* s, uint n) { Put(s, n); }

    void Flush()
    {
        Write(m_Stream, m_Buffer, m_Used);
        m_Used = 0;
    }

private:
    COutputStream& m_Stream;
    char m_Buffer[512];
    uint m_Used = 0;
};

// A comment's text as printed. Reading a comment decodes references, so
// what would not read back as it stands is written as one: an "&" that
// starts no complete hexadecimal reference, the ">" of a "-->" inside the
// text (which would end the comment early), a zero byte (which would end
// the file) and CR (which reading turns into LF). Everything else is
// written as it is.
void PutComment(PrintSink& out, const String& text)
{
    const char* s = text.cstr();
    const uint length = text.Length();
    uint run = 0;
    for (uint i = 0; i < length; ++i) {
        const char* entity;
        switch (s[i]) {
        case '&':
            if (uint n = HexReferenceLength(s + i, length - i)) {
                i += n - 1;
                continue;
            }
            entity = "&amp;";
            break;
        case '>':
            if (i < 2 || s[i - 1] != '-' || s[i - 2] != '-')
                continue;
            entity = "&gt;";
            break;
        case 0:
            entity = "&#x00;";
            break;
        case '\r':
            entity = "&#x0D;";
            break;
        default:
            continue;
        }
        out.Put(s + run, i - run);
        out.Put(entity);
        run = i + 1;
    }
    out.Put(s + run, length - run);
}

// An attribute as printed: the name unescaped, "=", and the escaped value in
// double quotes.
void PutAttribute(PrintSink& out, const TiXmlAttribute& attribute)
{
    out.Put(attribute.NameTStr());
    out.Put("=\"", 2);
    out.Escaped(attribute.ValueStr());
    out.Put("\"", 1);
}

// Elements above this one, up to the document.
int Depth(const TiXmlNode* node)
{
    int depth = 0;
    for (const TiXmlNode* p = node->Parent(); p && !p->ToDocument(); p = p->Parent())
        ++depth;
    return depth;
}

enum class Walk { Forward, Backward };

// The one sibling search of the model: walks from `from` (included) through
// its siblings in one direction and answers the node after `skip` earlier
// matches (the first match when skip is 0 or less), or null. A node matches
// when its value equals the name (every node when the name is null) and,
// with elementsOnly, when it is an element.
TiXmlNode* FindSibling(TiXmlNode* from, Walk walk, const char* name, bool elementsOnly, int skip = 0)
{
    for (TiXmlNode* node = from; node;
         node = walk == Walk::Forward ? node->NextSibling() : node->PreviousSibling()) {
        if (name && std::strcmp(node->Value(), name) != 0)
            continue;
        if (elementsOnly && !node->ToElement())
            continue;
        if (skip-- <= 0)
            return node;
    }
    return nullptr;
}

TiXmlElement* FindSiblingElement(TiXmlNode* from, const char* name, int skip = 0)
{
    TiXmlNode* node = FindSibling(from, Walk::Forward, name, true, skip);
    return node ? node->ToElement() : nullptr;
}

} // namespace

// Base.

void TiXmlBase::SetCondenseWhiteSpace(bool condense)
{
    g_CondenseWhiteSpace.store(condense, std::memory_order_relaxed);
}

bool TiXmlBase::IsWhiteSpaceCondensed()
{
    return g_CondenseWhiteSpace.load(std::memory_order_relaxed);
}

bool TiXmlBase::PutString(const String& text, String* out)
{
    // The escaped length first: the string grows once.
    EscapedLength counter;
    Escape(text.cstr(), text.Length(), counter);
    if (counter.length > 0x7FFFFFF0u - out->Length() ||
        !out->Reserve(out->Length() + static_cast<uint>(counter.length)))
        return false;
    StringSink sink{*out};
    Escape(text.cstr(), text.Length(), sink);
    return true;
}

// Parsing data.

namespace {

constexpr uint64 kOnes = 0x0101010101010101ull;
constexpr uint64 kHigh = 0x8080808080808080ull;

// The byte by byte walk from the stamp up to now (the slow part of Stamp).
[[gnu::noinline]] void StampBytes(TiXmlParsingData& data, const char* now, TiXmlEncoding encoding)
{
    const int tabsize = data.tabsize;
    int row = data.cursor.row;
    int col = data.cursor.col;
    const char* p = data.stamp;
    while (p < now) {
        // Eight printable ASCII bytes at a time: each is one column. A word
        // with a byte of 0x80 or above, or below 0x20 (line ends, tabs, the
        // end), goes byte by byte.
        while (now - p >= 8) {
            uint64 word;
            std::memcpy(&word, p, sizeof word);
            if ((word & kHigh) || ((word - 0x20 * kOnes) & kHigh))
                break;
            p += 8;
            col += 8;
        }
        if (p >= now)
            break;
        auto c = static_cast<uchar>(*p);
        if (c >= 0x20 && c < 0x80) { // the common case first
            ++p;
            ++col;
            continue;
        }
        if (c == 0)
            return; // the end: the cursor stays as it was
        if (c == '\r') {
            ++row;
            col = 0;
            ++p;
            if (*p == '\n')
                ++p;
        } else if (c == '\n') {
            ++row;
            col = 0;
            ++p;
            if (*p == '\r')
                ++p;
        } else if (c == '\t') {
            ++p;
            col = (col / tabsize + 1) * tabsize;
        } else if (encoding == XML_ENCODING_UTF8 && c >= 0x80) {
            if (IsSkippedUtf8(p)) {
                p += 3;
                continue;
            }
            // One column for a lead byte and the continuation bytes it
            // announces (0xEF announces two); a lead byte without them is
            // a column of its own.
            int step = c == 0xEF ? 3 : Utf8ByteLength(c);
            int n = 1;
            while (n < step && IsContinuation(p[n]))
                ++n;
            p += n;
            ++col;
        } else {
            ++p;
            ++col;
        }
    }
    data.cursor.row = row;
    data.cursor.col = col;
    data.stamp = p;
}

} // namespace

void TiXmlParsingData::Stamp(const char* now, TiXmlEncoding encoding)
{
    if (tabsize < 1 || !now)
        return;
    const int col = cursor.col;
    const char* p = stamp;
    // The usual step from one node or attribute to the next: printable
    // ASCII bytes alone, each one column. Tested eight at a time, the last
    // (up to eight) bytes as the word that ends at now, with the bytes before
    // them masked out. A byte below 0x20 can only flag the bytes above it,
    // so a masked one at worst sends the step the slow way.
    if (std::endian::native == std::endian::little && now > p && now - first >= 8) {
        const char* q = p;
        uint64 word;
        while (now - q > 8) {
            std::memcpy(&word, q, sizeof word);
            if ((word & kHigh) || ((word - 0x20 * kOnes) & kHigh))
                break;
            q += 8;
        }
        if (now - q <= 8) {
            std::memcpy(&word, now - 8, sizeof word);
            const uint64 mask = kHigh << (8 * (8 - (now - q)));
            if (!(word & mask) && !((word - 0x20 * kOnes) & mask)) {
                cursor.col = col + static_cast<int>(now - p);
                stamp = now;
                return;
            }
        }
    }
    StampBytes(*this, now, encoding);
}

void TiXmlBase::operator delete(TiXmlBase* object, std::destroying_delete_t) noexcept
{
    const bool kept = object->m_bKept;
    object->~TiXmlBase();
    if (!kept)
        SmallBlockDelete(object);
}

// Nodes.

TiXmlNode::~TiXmlNode()
{
    Clear();
}

void TiXmlNode::Clear()
{
    TiXmlNode* node = m_pFirstChild;
    while (node) {
        TiXmlNode* next = node->m_pNext;
        delete node;
        node = next;
    }
    m_pFirstChild = m_pLastChild = nullptr;
}

void TiXmlNode::CopyTo(TiXmlNode* target) const
{
    target->SetValue(m_Value.cstr());
    target->m_pUserData = m_pUserData;
}

TiXmlDocument* TiXmlNode::GetDocument()
{
    for (TiXmlNode* node = this; node; node = node->m_pParent)
        if (node->ToDocument())
            return node->ToDocument();
    return nullptr;
}

const TiXmlDocument* TiXmlNode::GetDocument() const
{
    return const_cast<TiXmlNode*>(this)->GetDocument();
}

TiXmlNode* TiXmlNode::FirstChild(const char* value)
{
    return FindSibling(m_pFirstChild, Walk::Forward, value, false);
}

const TiXmlNode* TiXmlNode::FirstChild(const char* value) const
{
    return const_cast<TiXmlNode*>(this)->FirstChild(value);
}

TiXmlNode* TiXmlNode::LastChild(const char* value)
{
    return FindSibling(m_pLastChild, Walk::Backward, value, false);
}

const TiXmlNode* TiXmlNode::LastChild(const char* value) const
{
    return const_cast<TiXmlNode*>(this)->LastChild(value);
}

TiXmlNode* TiXmlNode::PreviousSibling(const char* value)
{
    return FindSibling(m_pPrev, Walk::Backward, value, false);
}

const TiXmlNode* TiXmlNode::PreviousSibling(const char* value) const
{
    return const_cast<TiXmlNode*>(this)->PreviousSibling(value);
}

TiXmlNode* TiXmlNode::NextSibling(const char* value)
{
    return FindSibling(m_pNext, Walk::Forward, value, false);
}

const TiXmlNode* TiXmlNode::NextSibling(const char* value) const
{
    return const_cast<TiXmlNode*>(this)->NextSibling(value);
}

TiXmlNode* TiXmlNode::IterateChildren(const TiXmlNode* previous)
{
    return previous ? const_cast<TiXmlNode*>(previous)->m_pNext : m_pFirstChild;
}

const TiXmlNode* TiXmlNode::IterateChildren(const TiXmlNode* previous) const
{
    return const_cast<TiXmlNode*>(this)->IterateChildren(previous);
}

TiXmlNode* TiXmlNode::IterateChildren(const char* value, const TiXmlNode* previous)
{
    return previous ? const_cast<TiXmlNode*>(previous)->NextSibling(value) : FirstChild(value);
}

const TiXmlNode* TiXmlNode::IterateChildren(const char* value, const TiXmlNode* previous) const
{
    return const_cast<TiXmlNode*>(this)->IterateChildren(value, previous);
}

TiXmlElement* TiXmlNode::FirstChildElement()
{
    return FindSiblingElement(m_pFirstChild, nullptr);
}

const TiXmlElement* TiXmlNode::FirstChildElement() const
{
    return const_cast<TiXmlNode*>(this)->FirstChildElement();
}

TiXmlElement* TiXmlNode::FirstChildElement(const char* value)
{
    return FindSiblingElement(m_pFirstChild, value);
}

const TiXmlElement* TiXmlNode::FirstChildElement(const char* value) const
{
    return const_cast<TiXmlNode*>(this)->FirstChildElement(value);
}

TiXmlElement* TiXmlNode::NextSiblingElement()
{
    return FindSiblingElement(m_pNext, nullptr);
}

const TiXmlElement* TiXmlNode::NextSiblingElement() const
{
    return const_cast<TiXmlNode*>(this)->NextSiblingElement();
}

TiXmlElement* TiXmlNode::NextSiblingElement(const char* value)
{
    return FindSiblingElement(m_pNext, value);
}

const TiXmlElement* TiXmlNode::NextSiblingElement(const char* value) const
{
    return const_cast<TiXmlNode*>(this)->NextSiblingElement(value);
}

TiXmlNode* TiXmlNode::LinkEndChild(TiXmlNode* node)
{
    if (!node)
        return nullptr;
    node->m_pParent = this;
    node->m_pPrev = m_pLastChild;
    node->m_pNext = nullptr;
    if (m_pLastChild)
        m_pLastChild->m_pNext = node;
    else
        m_pFirstChild = node;
    m_pLastChild = node;
    return node;
}

TiXmlNode* TiXmlNode::InsertEndChild(const TiXmlNode& node)
{
    TiXmlNode* copy = node.Clone();
    return copy ? LinkEndChild(copy) : nullptr;
}

TiXmlNode* TiXmlNode::InsertBeforeChild(TiXmlNode* before, const TiXmlNode& node)
{
    if (!before || before->m_pParent != this)
        return nullptr;
    TiXmlNode* copy = node.Clone();
    if (!copy)
        return nullptr;
    copy->m_pParent = this;
    copy->m_pNext = before;
    copy->m_pPrev = before->m_pPrev;
    if (before->m_pPrev)
        before->m_pPrev->m_pNext = copy;
    else
        m_pFirstChild = copy;
    before->m_pPrev = copy;
    return copy;
}

TiXmlNode* TiXmlNode::InsertAfterChild(TiXmlNode* after, const TiXmlNode& node)
{
    if (!after || after->m_pParent != this)
        return nullptr;
    TiXmlNode* copy = node.Clone();
    if (!copy)
        return nullptr;
    copy->m_pParent = this;
    copy->m_pPrev = after;
    copy->m_pNext = after->m_pNext;
    if (after->m_pNext)
        after->m_pNext->m_pPrev = copy;
    else
        m_pLastChild = copy;
    after->m_pNext = copy;
    return copy;
}

TiXmlNode* TiXmlNode::ReplaceChild(TiXmlNode* old, const TiXmlNode& node)
{
    if (!old || old->m_pParent != this)
        return nullptr;
    TiXmlNode* copy = node.Clone();
    if (!copy)
        return nullptr;
    copy->m_pParent = this;
    copy->m_pPrev = old->m_pPrev;
    copy->m_pNext = old->m_pNext;
    if (old->m_pPrev)
        old->m_pPrev->m_pNext = copy;
    else
        m_pFirstChild = copy;
    if (old->m_pNext)
        old->m_pNext->m_pPrev = copy;
    else
        m_pLastChild = copy;
    delete old;
    return copy;
}

bool TiXmlNode::RemoveChild(TiXmlNode* node)
{
    if (!node || node->m_pParent != this)
        return false;
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        m_pFirstChild = node->m_pNext;
    if (node->m_pNext)
        node->m_pNext->m_pPrev = node->m_pPrev;
    else
        m_pLastChild = node->m_pPrev;
    delete node;
    return true;
}

TiXmlElement* TiXmlNode::FindOrCreateChildElement(const char* name)
{
    if (TiXmlElement* found = FirstChildElement(name))
        return found;
    auto* element = new TiXmlElement(name);
    if (!element) {
        if (TiXmlDocument* document = GetDocument())
            document->SetError(XML_ERROR_OUT_OF_MEMORY, nullptr, nullptr, XML_ENCODING_UNKNOWN);
        return nullptr;
    }
    return LinkEndChild(element)->ToElement();
}

TiXmlNode* TiXmlNode::Identify(TiXmlDocument* document, const char* p, TiXmlEncoding encoding)
{
    p = SkipWhiteSpace(p, encoding);
    if (!p || *p != '<')
        return nullptr;
    TiXmlNode* node;
    // An element, the usual node, first: its name starts with none of the
    // marks of the other kinds ('?', '!').
    if (IsNameStart(static_cast<uchar>(p[1])))
        node = NewParsed<TiXmlElement>(document, "");
    else if (StartsWithNoCase(p, "<?xml"))
        node = NewParsed<TiXmlDeclaration>(document);
    else if (StartsWith(p, "<!--"))
        node = NewParsed<TiXmlComment>(document);
    else if (StartsWith(p, "<![CDATA[")) {
        auto* text = NewParsed<TiXmlText>(document, "");
        if (text)
            text->SetCDATA(true);
        node = text;
    } else
        node = NewParsed<TiXmlUnknown>(document);
    if (!node) {
        if (document)
            document->SetError(XML_ERROR_OUT_OF_MEMORY, nullptr, nullptr, encoding);
        return nullptr;
    }
    node->m_pParent = this;
    return node;
}

// Attributes.

int TiXmlAttribute::IntValue() const
{
    return std::atoi(m_Value.cstr());
}

double TiXmlAttribute::DoubleValue() const
{
    return std::atof(m_Value.cstr());
}

int TiXmlAttribute::QueryIntValue(int* value) const
{
    return std::sscanf(m_Value.cstr(), "%d", value) == 1 ? XML_SUCCESS : XML_WRONG_TYPE;
}

int TiXmlAttribute::QueryDoubleValue(double* value) const
{
    return std::sscanf(m_Value.cstr(), "%lf", value) == 1 ? XML_SUCCESS : XML_WRONG_TYPE;
}

void TiXmlAttribute::SetIntValue(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    m_Value = text;
}

void TiXmlAttribute::SetDoubleValue(double value)
{
    char text[512];
    std::snprintf(text, sizeof text, "%lf", value);
    m_Value = text;
}

namespace {

bool IsSentinel(const TiXmlAttribute* a)
{
    return a->NameTStr().IsEmpty() && a->ValueStr().IsEmpty();
}

} // namespace

TiXmlAttribute* TiXmlAttribute::Next()
{
    return !m_pNext || IsSentinel(m_pNext) ? nullptr : m_pNext;
}

const TiXmlAttribute* TiXmlAttribute::Next() const
{
    return const_cast<TiXmlAttribute*>(this)->Next();
}

TiXmlAttribute* TiXmlAttribute::Previous()
{
    return !m_pPrev || IsSentinel(m_pPrev) ? nullptr : m_pPrev;
}

const TiXmlAttribute* TiXmlAttribute::Previous() const
{
    return const_cast<TiXmlAttribute*>(this)->Previous();
}

bool TiXmlAttribute::operator==(const TiXmlAttribute& other) const
{
    return qlr::strcmp(Name(), other.Name()) == 0;
}

bool TiXmlAttribute::operator<(const TiXmlAttribute& other) const
{
    return qlr::strcmp(Name(), other.Name()) < 0;
}

bool TiXmlAttribute::operator>(const TiXmlAttribute& other) const
{
    return qlr::strcmp(Name(), other.Name()) > 0;
}

void TiXmlAttribute::Print(COutputStream& stream, int) const
{
    PrintSink out(stream);
    PutAttribute(out, *this);
}

const char* TiXmlAttribute::Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                                  TiXmlEncoding encoding)
{
    p = SkipWhiteSpace(p, encoding);
    if (!p || !*p)
        return nullptr;
    if (data) {
        data->Stamp(p, encoding);
        m_Location = data->Cursor();
    }
    const char* start = p;
    p = NameEnd(p);
    if (!p || !*p) {
        m_Name.Empty();
        if (document)
            document->SetError(XML_ERROR_READING_ATTRIBUTES, start, data, encoding);
        return nullptr;
    }
    if (!Keep(document, m_Name, start, static_cast<uint>(p - start)))
        return OutOfMemory(document);
    p = SkipWhiteSpace(p, encoding);
    if (!p || !*p || *p != '=') {
        if (document)
            document->SetError(XML_ERROR_READING_ATTRIBUTES, p, data, encoding);
        return nullptr;
    }
    ++p;
    p = SkipWhiteSpace(p, encoding);
    if (!p || !*p) {
        if (document)
            document->SetError(XML_ERROR_READING_ATTRIBUTES, p, data, encoding);
        return nullptr;
    }
    if (*p == '\'' || *p == '"') {
        const char quote[2] = {*p, 0};
        return ReadText(document, p + 1, &m_Value, WorkFor::Attribute, false, quote, encoding);
    }
    const char* begin = p;
    while (*p && !IsWhiteSpace(*p) && *p != '/' && *p != '>')
        ++p;
    if (!Keep(document, m_Value, begin, static_cast<uint>(p - begin)))
        return OutOfMemory(document);
    return p;
}

TiXmlAttributeSet::TiXmlAttributeSet()
{
    m_Sentinel.m_pNext = &m_Sentinel;
    m_Sentinel.m_pPrev = &m_Sentinel;
}

TiXmlAttributeSet::~TiXmlAttributeSet()
{
    Clear();
}

void TiXmlAttributeSet::Clear()
{
    while (m_Sentinel.m_pNext != &m_Sentinel) {
        TiXmlAttribute* a = m_Sentinel.m_pNext;
        Remove(a);
        delete a;
    }
}

void TiXmlAttributeSet::Add(TiXmlAttribute* attribute)
{
    attribute->m_pNext = &m_Sentinel;
    attribute->m_pPrev = m_Sentinel.m_pPrev;
    m_Sentinel.m_pPrev->m_pNext = attribute;
    m_Sentinel.m_pPrev = attribute;
}

void TiXmlAttributeSet::Remove(TiXmlAttribute* attribute)
{
    attribute->m_pPrev->m_pNext = attribute->m_pNext;
    attribute->m_pNext->m_pPrev = attribute->m_pPrev;
    attribute->m_pNext = attribute->m_pPrev = nullptr;
}

TiXmlAttribute* TiXmlAttributeSet::Find(const char* name) const
{
    for (TiXmlAttribute* a = m_Sentinel.m_pNext; a != &m_Sentinel; a = a->m_pNext)
        if (std::strcmp(a->Name(), name) == 0)
            return a;
    return nullptr;
}

// Elements.

namespace {

// The names of an element's attributes while its start tag is read, so that
// a repeated name is found without walking the whole list: open addressing
// over the attributes, a power of two of slots, at most half of them used.
class AttributeNames {
public:
    // Up to this many attributes the list itself is searched.
    static constexpr uint kListLimit = 16;

    AttributeNames() = default;
    AttributeNames(const AttributeNames&) = delete;
    AttributeNames& operator=(const AttributeNames&) = delete;
    ~AttributeNames()
    {
        if (m_pSlots)
            MemoryManager::Free(m_pSlots);
    }

    bool Active() const { return m_pSlots != nullptr; }

    // Indexes every attribute of the set; false when refused.
    bool Build(const TiXmlAttributeSet& set)
    {
        for (const TiXmlAttribute* a = set.First(); a; a = a->Next())
            if (!Add(const_cast<TiXmlAttribute*>(a)))
                return false;
        if (!m_pSlots)
            return Grow(); // an empty set still activates the index
        return true;
    }

    TiXmlAttribute* Find(const String& name) const
    {
        for (uint i = Hash(name) & m_Mask;; i = (i + 1) & m_Mask) {
            TiXmlAttribute* a = m_pSlots[i];
            if (!a)
                return nullptr;
            if (a->NameTStr().Length() == name.Length() && qlr::strcmp(a->Name(), name.cstr()) == 0)
                return a;
        }
    }

    // The name must not be indexed yet; false when refused.
    bool Add(TiXmlAttribute* attribute)
    {
        if ((m_Count + 1) * 2 > m_Mask + 1 && !Grow())
            return false;
        Place(m_pSlots, m_Mask, attribute);
        ++m_Count;
        return true;
    }

private:
    static uint Hash(const String& name)
    {
        uint h = 2166136261u; // FNV-1a
        for (uint i = 0; i < name.Length(); ++i)
            h = (h ^ static_cast<uchar>(name[static_cast<int>(i)])) * 16777619u;
        return h;
    }

    static void Place(TiXmlAttribute** slots, uint mask, TiXmlAttribute* attribute)
    {
        uint i = Hash(attribute->NameTStr()) & mask;
        while (slots[i])
            i = (i + 1) & mask;
        slots[i] = attribute;
    }

    bool Grow()
    {
        uint size = m_pSlots ? (m_Mask + 1) * 2 : 64;
        if (size > (1u << 28))
            return false;
        auto** slots = static_cast<TiXmlAttribute**>(MemoryManager::Alloc(size * sizeof(TiXmlAttribute*)));
        if (!slots)
            return false;
        std::memset(slots, 0, size * sizeof(TiXmlAttribute*));
        if (m_pSlots) {
            for (uint i = 0; i <= m_Mask; ++i)
                if (m_pSlots[i])
                    Place(slots, size - 1, m_pSlots[i]);
            MemoryManager::Free(m_pSlots);
        }
        m_pSlots = slots;
        m_Mask = size - 1;
        return true;
    }

    TiXmlAttribute** m_pSlots = nullptr;
    uint m_Mask = 0;
    uint m_Count = 0;
};

} // namespace

TiXmlElement::TiXmlElement(const char* value) : TiXmlNode(XMLNODE_ELEMENT)
{
    m_Value = value;
}

TiXmlElement::TiXmlElement(const TiXmlElement& other) : TiXmlNode(XMLNODE_ELEMENT), SettingsElement()
{
    other.CopyTo(this);
}

TiXmlElement& TiXmlElement::operator=(const TiXmlElement& other)
{
    if (this != &other) {
        ClearThis();
        other.CopyTo(this);
    }
    return *this;
}

TiXmlElement::~TiXmlElement()
{
    ClearThis();
}

void TiXmlElement::ClearThis()
{
    Clear();
    m_Attributes.Clear();
}

void TiXmlElement::SetValue(const char* value)
{
    if (value)
        m_Value = value;
}

void TiXmlElement::CopyTo(TiXmlElement* target) const
{
    TiXmlNode::CopyTo(target);
    for (const TiXmlAttribute* a = m_Attributes.First(); a; a = a->Next())
        target->SetAttribute(a->Name(), a->Value());
    for (const TiXmlNode* node = m_pFirstChild; node; node = node->NextSibling())
        target->LinkEndChild(node->Clone());
}

TiXmlNode* TiXmlElement::Clone() const
{
    auto* copy = new TiXmlElement("");
    if (copy)
        CopyTo(copy);
    return KeepWhole(*this, copy);
}

CStr TiXmlElement::Attribute(const char* name, const char* defaultValue) const
{
    const TiXmlAttribute* a = m_Attributes.Find(name);
    return a ? CStr(a->Value()) : CStr(defaultValue);
}

CStr TiXmlElement::Attribute(const char* name, int* value) const
{
    const TiXmlAttribute* a = m_Attributes.Find(name);
    if (value)
        *value = a ? static_cast<int>(std::atol(a->Value())) : 0;
    return a ? CStr(a->Value()) : CStr();
}

CStr TiXmlElement::Attribute(const char* name, double* value) const
{
    const TiXmlAttribute* a = m_Attributes.Find(name);
    if (value)
        *value = a ? std::atof(a->Value()) : 0.0;
    return a ? CStr(a->Value()) : CStr();
}

int TiXmlElement::QueryIntAttribute(const char* name, int* value) const
{
    const TiXmlAttribute* a = m_Attributes.Find(name);
    return a ? a->QueryIntValue(value) : XML_NO_ATTRIBUTE;
}

int TiXmlElement::QueryDoubleAttribute(const char* name, double* value) const
{
    const TiXmlAttribute* a = m_Attributes.Find(name);
    return a ? a->QueryDoubleValue(value) : XML_NO_ATTRIBUTE;
}

int TiXmlElement::QueryFloatAttribute(const char* name, float* value) const
{
    double d = 0;
    int result = QueryDoubleAttribute(name, &d);
    if (result == XML_SUCCESS)
        *value = static_cast<float>(d);
    return result;
}

CStr TiXmlElement::SetAttribute(const char* name, const char* value)
{
    const uint length = value ? qlr::strlen(value) : 0;
    if (TiXmlAttribute* a = m_Attributes.Find(name)) {
        if (a->m_Value.Assign(value ? value : "", length))
            return CStr(a->Value());
    } else {
        // Name and value are stored before the attribute joins the set: one
        // whose texts were refused would stand there empty.
        auto* added = new TiXmlAttribute();
        if (added && added->m_Name.Assign(name, qlr::strlen(name)) && added->m_Value.Assign(value, length)) {
            m_Attributes.Add(added);
            return CStr(added->Value());
        }
        delete added;
    }
    if (TiXmlDocument* document = GetDocument())
        document->SetError(XML_ERROR_OUT_OF_MEMORY, nullptr, nullptr, XML_ENCODING_UNKNOWN);
    return CStr();
}

CStr TiXmlElement::SetAttribute(const char* name, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return SetAttribute(name, text);
}

CStr TiXmlElement::SetDoubleAttribute(const char* name, double value)
{
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    return SetAttribute(name, text);
}

CStr TiXmlElement::SetAttribute(const TiXmlAttribute& attribute)
{
    return SetAttribute(attribute.Name(), attribute.Value());
}

void TiXmlElement::AddAttribute(TiXmlAttribute* attribute)
{
    if (attribute)
        m_Attributes.Add(attribute);
}

void TiXmlElement::RemoveAttribute(const char* name)
{
    if (TiXmlAttribute* a = m_Attributes.Find(name)) {
        m_Attributes.Remove(a);
        delete a;
    }
}

CStr TiXmlElement::FindOrCreateAttribute(const char* name, const char* defaultValue)
{
    if (const TiXmlAttribute* a = m_Attributes.Find(name))
        return CStr(a->Value());
    return SetAttribute(name, defaultValue);
}

const char* TiXmlElement::GetText() const
{
    const TiXmlText* text = m_pFirstChild ? m_pFirstChild->ToText() : nullptr;
    return text ? text->Value() : nullptr;
}

namespace {

// The start tag with its attributes, then " />" for an element without
// children or ">" for one with. The print buffer lives here, out of the
// frame that recursion into the children keeps.
__attribute__((noinline)) void PrintStartTag(COutputStream& stream, const TiXmlElement& element, int depth)
{
    PrintSink out(stream);
    out.Indent(depth);
    out.Put("<", 1);
    out.Put(element.ValueTStr());
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        out.Put(" ", 1);
        PutAttribute(out, *a);
    }
    if (element.NoChildren())
        out.Put(" />", 3);
    else
        out.Put(">", 1);
}

// "</", the name and ">", after a line end and the indentation when asked.
__attribute__((noinline)) void PrintEndTag(COutputStream& stream, const String& name, int depth, bool ownLine)
{
    PrintSink out(stream);
    if (ownLine) {
        out.Put("\n", 1);
        out.Indent(depth);
    }
    out.Put("</", 2);
    out.Put(name);
    out.Put(">", 1);
}

} // namespace

void TiXmlElement::Print(COutputStream& stream, int depth) const
{
    PrintStartTag(stream, *this, depth);
    if (!m_pFirstChild)
        return;
    if (m_pFirstChild == m_pLastChild && m_pFirstChild->ToText()) {
        m_pFirstChild->Print(stream, depth + 1);
        PrintEndTag(stream, m_Value, depth, false);
        return;
    }
    for (const TiXmlNode* node = m_pFirstChild; node; node = node->NextSibling()) {
        if (!node->ToText())
            Write(stream, "\n", 1);
        node->Print(stream, depth + 1);
    }
    PrintEndTag(stream, m_Value, depth, true);
}

const char* TiXmlElement::Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                                TiXmlEncoding encoding)
{
    p = SkipWhiteSpace(p, encoding);
    if (!p || !*p) {
        if (document)
            document->SetError(XML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        return nullptr;
    }
    if (data) {
        data->Stamp(p, encoding);
        m_Location = data->Cursor();
    }
    if (*p != '<') {
        if (document)
            document->SetError(XML_ERROR_PARSING_ELEMENT, p, data, encoding);
        return nullptr;
    }
    // Parsing recurses once per level: a limit keeps hostile input from
    // exhausting the stack.
    if (Depth(this) >= MAX_PARSE_DEPTH) {
        if (document)
            document->SetError(XML_ERROR_PARSING_ELEMENT, p, data, encoding);
        return nullptr;
    }
    p = SkipWhiteSpace(p + 1, encoding);
    const char* nameStart = p;
    p = NameEnd(p);
    if (!p || !*p) {
        m_Value.Empty();
        if (document)
            document->SetError(XML_ERROR_FAILED_TO_READ_ELEMENT_NAME, nameStart, data, encoding);
        return nullptr;
    }
    if (!Keep(document, m_Value, nameStart, static_cast<uint>(p - nameStart)))
        return OutOfMemory(document);

    // A repeated name is looked for in the list while it is short, and
    // through an index of the names once it is long.
    AttributeNames names;
    uint listed = 0;
    for (const TiXmlAttribute* a = m_Attributes.First(); a; a = a->Next())
        ++listed;
    while (true) {
        const char* before = p;
        p = SkipWhiteSpace(p, encoding);
        if (!p || !*p) {
            if (document)
                document->SetError(XML_ERROR_READING_ATTRIBUTES, before, data, encoding);
            return nullptr;
        }
        if (*p == '/') {
            ++p;
            if (*p != '>') {
                if (document)
                    document->SetError(XML_ERROR_PARSING_EMPTY, p, data, encoding);
                return nullptr;
            }
            return p + 1;
        }
        if (*p == '>') {
            p = ReadValue(document, p + 1, data, encoding);
            if (!p)
                return nullptr;
            // Content cut short by the end of the text is an error: the
            // element and everything after it are missing.
            if (!*p) {
                if (document)
                    document->SetError(XML_ERROR_READING_ELEMENT_VALUE, p, data, encoding);
                return nullptr;
            }
            if (p[0] == '<' && p[1] == '/' && std::strncmp(p + 2, m_Value.cstr(), m_Value.Length()) == 0 &&
                p[2 + m_Value.Length()] == '>')
                return p + 3 + m_Value.Length();
            if (document)
                document->SetError(XML_ERROR_READING_END_TAG, p, data, encoding);
            return nullptr;
        }
        auto* attribute = NewParsed<TiXmlAttribute>(document);
        if (!attribute) {
            if (document)
                document->SetError(XML_ERROR_OUT_OF_MEMORY, p, data, encoding);
            return nullptr;
        }
        attribute->SetDocument(document);
        const char* start = p;
        p = attribute->Parse(document, p, data, encoding);
        if (!p || !*p) {
            if (document)
                document->SetError(XML_ERROR_PARSING_ELEMENT, start, data, encoding);
            delete attribute;
            return nullptr;
        }
        if (listed >= AttributeNames::kListLimit && !names.Active() && !names.Build(m_Attributes)) {
            delete attribute;
            return OutOfMemory(document);
        }
        TiXmlAttribute* existing =
            names.Active() ? names.Find(attribute->NameTStr()) : m_Attributes.Find(attribute->Name());
        if (existing) {
            // A repeated name: the earlier attribute takes the later value,
            // keeps its place, and parsing goes on.
            bool stored = existing->m_Value.Assign(attribute->m_Value.cstr(), attribute->m_Value.Length());
            delete attribute;
            if (!stored)
                return OutOfMemory(document);
            continue;
        }
        if (names.Active() && !names.Add(attribute)) {
            delete attribute;
            return OutOfMemory(document);
        }
        m_Attributes.Add(attribute);
        ++listed;
    }
}

const char* TiXmlElement::ReadValue(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                                    TiXmlEncoding encoding)
{
    while (true) {
        const char* withWhiteSpace = p;
        p = SkipWhiteSpace(p, encoding);
        if (!p) {
            if (document)
                document->SetError(XML_ERROR_READING_ELEMENT_VALUE, nullptr, nullptr, encoding);
            return nullptr;
        }
        if (!*p)
            return p;
        if (*p == '<') {
            if (p[1] == '/')
                return p;
            TiXmlNode* node = Identify(document, p, encoding);
            if (!node)
                return nullptr;
            p = node->Parse(document, p, data, encoding);
            LinkEndChild(node);
        } else {
            auto* text = NewParsed<TiXmlText>(document, "");
            if (!text) {
                if (document)
                    document->SetError(XML_ERROR_OUT_OF_MEMORY, p, data, encoding);
                return nullptr;
            }
            text->m_pParent = this;
            p = text->Parse(document, TiXmlBase::IsWhiteSpaceCondensed() ? p : withWhiteSpace, data, encoding);
            if (text->Blank())
                delete text;
            else
                LinkEndChild(text);
        }
    }
}

// Text.

TiXmlText::TiXmlText(const TiXmlText& other) : TiXmlNode(XMLNODE_TEXT)
{
    other.CopyTo(this);
    m_bCData = other.m_bCData;
}

TiXmlText& TiXmlText::operator=(const TiXmlText& other)
{
    if (this != &other) {
        Clear();
        other.CopyTo(this);
        m_bCData = other.m_bCData;
    }
    return *this;
}

TiXmlNode* TiXmlText::Clone() const
{
    auto* copy = new TiXmlText("");
    if (copy) {
        CopyTo(copy);
        copy->m_bCData = m_bCData;
    }
    return KeepWhole(*this, copy);
}

bool TiXmlText::Blank() const
{
    for (uint i = 0; i < m_Value.Length(); ++i)
        if (!IsWhiteSpace(m_Value[static_cast<int>(i)]))
            return false;
    return true;
}

void TiXmlText::Print(COutputStream& stream, int depth) const
{
    PrintSink out(stream);
    if (m_bCData) {
        out.Put("\n", 1);
        out.Indent(depth);
        out.Put("<![CDATA[", 9);
        out.Put(m_Value);
        out.Put("]]>\n", 4);
        return;
    }
    out.Escaped(m_Value);
}

const char* TiXmlText::Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data, TiXmlEncoding encoding)
{
    m_Value.Empty();
    if (data) {
        data->Stamp(p, encoding);
        m_Location = data->Cursor();
    }
    const char* cdataTag = "<![CDATA[";
    if (m_bCData || StartsWith(p, cdataTag)) {
        m_bCData = true;
        if (!StartsWith(p, cdataTag)) {
            if (document)
                document->SetError(XML_ERROR_PARSING_CDATA, p, data, encoding);
            return nullptr;
        }
        p += std::strlen(cdataTag);
        const char* end = std::strstr(p, "]]>");
        size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (!Keep(document, m_Value, p, static_cast<uint>(length)))
            return OutOfMemory(document);
        p += length;
        return end ? p + 3 : p;
    }
    bool found = false;
    p = ReadText(document, p, &m_Value, WorkFor::Text, true, "<", encoding, &found);
    if (p && found)
        return p - 1;
    return p;
}

// Comments, unknown nodes, declarations.

TiXmlComment::TiXmlComment(const TiXmlComment& other) : TiXmlNode(XMLNODE_COMMENT)
{
    other.CopyTo(this);
}

TiXmlComment& TiXmlComment::operator=(const TiXmlComment& other)
{
    if (this != &other) {
        Clear();
        other.CopyTo(this);
    }
    return *this;
}

TiXmlNode* TiXmlComment::Clone() const
{
    auto* copy = new TiXmlComment();
    if (copy)
        CopyTo(copy);
    return KeepWhole(*this, copy);
}

void TiXmlComment::Print(COutputStream& stream, int depth) const
{
    PrintSink out(stream);
    out.Indent(depth);
    out.Put("<!--", 4);
    PutComment(out, m_Value);
    out.Put("-->", 3);
}

const char* TiXmlComment::Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                                TiXmlEncoding encoding)
{
    m_Value.Empty();
    p = SkipWhiteSpace(p, encoding);
    if (data) {
        data->Stamp(p, encoding);
        m_Location = data->Cursor();
    }
    if (!StartsWith(p, "<!--")) {
        if (document)
            document->SetError(XML_ERROR_PARSING_COMMENT, p, data, encoding);
        return nullptr;
    }
    return ReadText(document, p + 4, &m_Value, WorkFor::Text, false, "-->", encoding);
}

TiXmlUnknown::TiXmlUnknown(const TiXmlUnknown& other) : TiXmlNode(XMLNODE_UNKNOWN)
{
    other.CopyTo(this);
}

TiXmlUnknown& TiXmlUnknown::operator=(const TiXmlUnknown& other)
{
    if (this != &other) {
        Clear();
        other.CopyTo(this);
    }
    return *this;
}

TiXmlNode* TiXmlUnknown::Clone() const
{
    auto* copy = new TiXmlUnknown();
    if (copy)
        CopyTo(copy);
    return KeepWhole(*this, copy);
}

void TiXmlUnknown::Print(COutputStream& stream, int depth) const
{
    PrintSink out(stream);
    out.Indent(depth);
    out.Put("<", 1);
    out.Put(m_Value);
    out.Put(">", 1);
}

const char* TiXmlUnknown::Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                                TiXmlEncoding encoding)
{
    p = SkipWhiteSpace(p, encoding);
    if (data) {
        data->Stamp(p, encoding);
        m_Location = data->Cursor();
    }
    if (!p || *p != '<') {
        if (document)
            document->SetError(XML_ERROR_PARSING_UNKNOWN, p, data, encoding);
        return nullptr;
    }
    ++p;
    const char* start = p;
    while (*p && *p != '>')
        ++p;
    if (!Keep(document, m_Value, start, static_cast<uint>(p - start)))
        return OutOfMemory(document);
    return *p == '>' ? p + 1 : p;
}

TiXmlDeclaration::TiXmlDeclaration(const char* version, const char* encoding, const char* standalone)
    : TiXmlNode(XMLNODE_DECLARATION), m_Version(version), m_Encoding(encoding), m_Standalone(standalone)
{
}

TiXmlDeclaration::TiXmlDeclaration(const TiXmlDeclaration& other) : TiXmlNode(XMLNODE_DECLARATION)
{
    *this = other;
}

TiXmlDeclaration& TiXmlDeclaration::operator=(const TiXmlDeclaration& other)
{
    if (this != &other) {
        Clear();
        other.TiXmlNode::CopyTo(this);
        m_Version = other.m_Version;
        m_Encoding = other.m_Encoding;
        m_Standalone = other.m_Standalone;
    }
    return *this;
}

TiXmlNode* TiXmlDeclaration::Clone() const
{
    auto* copy = new TiXmlDeclaration();
    if (copy) {
        *copy = *this;
        if (std::strcmp(Version(), copy->Version()) || std::strcmp(Encoding(), copy->Encoding()) ||
            std::strcmp(Standalone(), copy->Standalone())) {
            delete copy;
            return nullptr;
        }
    }
    return KeepWhole(*this, copy);
}

void TiXmlDeclaration::Print(COutputStream& stream, int) const
{
    PrintSink out(stream);
    out.Put("<?xml ", 6);
    const struct {
        const char* name;
        const String& value;
    } fields[] = {{"version", m_Version}, {"encoding", m_Encoding}, {"standalone", m_Standalone}};
    for (const auto& field : fields) {
        if (field.value.IsEmpty())
            continue;
        out.Put(field.name);
        out.Put("=\"", 2);
        // Read as attribute values are (references decoded), so written as
        // they are: a quote or "<" in a value must not end the declaration.
        out.Escaped(field.value);
        out.Put("\" ", 2);
    }
    out.Put("?>", 2);
}

const char* TiXmlDeclaration::Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                                    TiXmlEncoding encoding)
{
    p = SkipWhiteSpace(p, encoding);
    if (!StartsWithNoCase(p, "<?xml")) {
        if (document)
            document->SetError(XML_ERROR_PARSING_DECLARATION, nullptr, nullptr, encoding);
        return nullptr;
    }
    if (data) {
        data->Stamp(p, encoding);
        m_Location = data->Cursor();
    }
    p += 5;
    m_Version.Empty();
    m_Encoding.Empty();
    m_Standalone.Empty();
    while (p && *p) {
        if (*p == '>')
            return p + 1;
        p = SkipWhiteSpace(p, encoding);
        if (!p || !*p)
            break;
        String* field = nullptr;
        if (StartsWithNoCase(p, "version"))
            field = &m_Version;
        else if (StartsWithNoCase(p, "encoding"))
            field = &m_Encoding;
        else if (StartsWithNoCase(p, "standalone"))
            field = &m_Standalone;
        if (field) {
            TiXmlAttribute attribute;
            p = attribute.Parse(document, p, data, encoding);
            if (!p)
                return nullptr;
            if (!field->Assign(attribute.ValueStr().cstr(), attribute.ValueStr().Length()))
                return OutOfMemory(document);
        } else {
            while (*p && *p != '>' && !IsWhiteSpace(*p))
                ++p;
        }
    }
    // Cut off by the end of the text: an error, not a silent success.
    if (document)
        document->SetError(XML_ERROR_PARSING_DECLARATION, p, data, encoding);
    return nullptr;
}

// Documents.

struct TiXmlDocument::KeptBlock {
    KeptBlock* next;
    uint size; // bytes after the head
    uint used;

    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

TiXmlDocument::TiXmlDocument() : TiXmlNode(XMLNODE_DOCUMENT) {}

TiXmlDocument::~TiXmlDocument()
{
    // The nodes first: their texts may lie in the blocks.
    Clear();
    FreeBlocks();
}

void TiXmlDocument::FreeBlocks()
{
    while (KeptBlock* block = m_pBlocks) {
        m_pBlocks = block->next;
        MemoryManager::Free(block);
    }
}

void* TiXmlDocument::KeepBytes(uint64 n)
{
    const uint64 bytes = (n + 7) & ~uint64(7);
    KeptBlock* block = m_pBlocks;
    if (!block || block->size - block->used < bytes) {
        // Blocks double from 4 KiB up to 64 KiB; a larger request takes one
        // of its own size.
        const uint64 last = block ? block->size : 2048;
        uint64 size = last * 2 > 65536 ? 65536 : last * 2;
        if (size < bytes)
            size = bytes;
        if (size > 0x7FFFFFF0u - sizeof(KeptBlock))
            return nullptr;
        auto* fresh = static_cast<KeptBlock*>(MemoryManager::Alloc(static_cast<uint>(sizeof(KeptBlock) + size)));
        if (!fresh)
            return nullptr;
        fresh->next = m_pBlocks;
        fresh->size = static_cast<uint>(size);
        fresh->used = 0;
        m_pBlocks = block = fresh;
    }
    void* where = block->Bytes() + block->used;
    block->used += static_cast<uint>(bytes);
    return where;
}

bool TiXmlDocument::KeepText(String& s, const char* text, uint n)
{
    if (n == 0) {
        s.Empty();
        return true;
    }
    using Rep = String::Rep;
    // The head (length, capacity) and the characters with their terminator.
    auto* rep = static_cast<Rep*>(KeepBytes(offsetof(Rep, text) + static_cast<uint64>(n) + 1));
    if (!rep)
        return false;
    rep->length = n;
    rep->capacity = 0;
    // Names and values are mostly short: up to sixteen bytes as two
    // overlapping words (or halves), not through the library call.
    char* to = rep->text;
    if (n >= 8 && n <= 16) {
        std::memcpy(to, text, 8);
        std::memcpy(to + n - 8, text + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, text, 4);
        std::memcpy(to + n - 4, text + n - 4, 4);
    } else if (n < 4) {
        for (uint i = 0; i < n; ++i)
            to[i] = text[i];
    } else {
        std::memcpy(to, text, n);
    }
    to[n] = 0;
    s.SetFixedRep(rep);
    return true;
}

TiXmlDocument::TiXmlDocument(const char* name) : TiXmlNode(XMLNODE_DOCUMENT)
{
    m_Value = name;
}

TiXmlDocument::TiXmlDocument(const TiXmlDocument& other) : TiXmlNode(XMLNODE_DOCUMENT)
{
    other.CopyTo(this);
}

TiXmlDocument& TiXmlDocument::operator=(const TiXmlDocument& other)
{
    if (this != &other) {
        Clear();
        other.CopyTo(this);
    }
    return *this;
}

void TiXmlDocument::CopyTo(TiXmlDocument* target) const
{
    TiXmlNode::CopyTo(target);
    target->m_bError = m_bError;
    target->m_iErrorId = 0;
    target->m_ErrorDesc = m_ErrorDesc;
    target->m_iTabSize = 4;
    target->m_bUseBOM = false;
    for (const TiXmlNode* node = m_pFirstChild; node; node = node->NextSibling())
        target->LinkEndChild(node->Clone());
}

TiXmlNode* TiXmlDocument::Clone() const
{
    auto* copy = new TiXmlDocument();
    if (copy)
        CopyTo(copy);
    return KeepWhole(*this, copy);
}

void TiXmlDocument::ClearError()
{
    m_bError = false;
    m_iErrorId = 0;
    m_ErrorDesc.Empty();
    m_ErrorLocation.Clear();
}

void TiXmlDocument::SetError(int id, const char* position, TiXmlParsingData* data, TiXmlEncoding encoding)
{
    if (m_bError)
        return;
    if (id < 0 || id >= XML_ERROR_STRING_COUNT)
        id = XML_ERROR;
    m_bError = true;
    m_iErrorId = id;
    m_ErrorDesc = errorString[id];
    m_ErrorLocation.Clear();
    if (position && data) {
        data->Stamp(position, encoding);
        m_ErrorLocation = data->Cursor();
    }
}

const char* TiXmlDocument::Parse(TiXmlDocument*, const char* p, TiXmlParsingData* data, TiXmlEncoding encoding)
{
    return Parse(p, data, encoding);
}

const char* TiXmlDocument::Parse(const char* p, TiXmlParsingData* previous, TiXmlEncoding encoding)
{
    UseWork work;
    ClearError();
    if (!p || !*p) {
        SetError(XML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, XML_ENCODING_UNKNOWN);
        return nullptr;
    }
    m_Location.row = previous ? previous->cursor.row : 0;
    m_Location.col = previous ? previous->cursor.col : 0;
    TiXmlParsingData data(p, TabSize(), m_Location.row, m_Location.col);

    // Byte by byte: the text may end before three bytes.
    auto* lead = reinterpret_cast<const uchar*>(p);
    if (encoding == XML_ENCODING_UNKNOWN && lead[0] == kUtf8Lead[0] && lead[1] == kUtf8Lead[1] &&
        lead[2] == kUtf8Lead[2]) {
        m_bUseBOM = true;
        encoding = XML_ENCODING_UTF8;
    }

    // What this parse adds goes again when memory is refused on the way:
    // nothing half-built stays.
    TiXmlNode* before = m_pLastChild;

    p = SkipWhiteSpace(p, encoding);
    while (p && *p) {
        TiXmlNode* node = Identify(this, p, encoding);
        if (!node)
            break;
        p = node->Parse(this, p, &data, encoding);
        LinkEndChild(node);
        if (encoding == XML_ENCODING_UNKNOWN && node->ToDeclaration()) {
            const char* name = node->ToDeclaration()->Encoding();
            if (!*name || qlr_strcmpi(name, "UTF-8") == 0 || qlr_strcmpi(name, "UTF8") == 0)
                encoding = XML_ENCODING_UTF8;
            else
                encoding = XML_ENCODING_LEGACY;
        }
        if (!p)
            break;
        p = SkipWhiteSpace(p, encoding);
    }

    if (m_iErrorId == XML_ERROR_OUT_OF_MEMORY) {
        while (m_pLastChild != before)
            RemoveChild(m_pLastChild);
        return nullptr;
    }
    if (!m_pFirstChild) {
        SetError(XML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, encoding);
        return nullptr;
    }
    return p;
}

bool TiXmlDocument::LoadFile(TiXmlEncoding encoding)
{
    if (m_Value.IsEmpty())
        return false;
    String name(m_Value);
    return LoadFile(name.cstr(), encoding);
}

bool TiXmlDocument::LoadFile(const char* name, TiXmlEncoding encoding)
{
    if (name != m_Value.cstr())
        m_Value = name;
    // Read whole and once: straight into the parse buffer.
    CFileInputStream stream(name ? OpenPlainFile(name, FILEMODE_READ | FILEMODE_DIRECT) : nullptr, false);
    if (!stream.IsOpen()) {
        ClearError();
        SetError(XML_ERROR_OPENING_FILE, nullptr, nullptr, XML_ENCODING_UNKNOWN);
        return false;
    }
    return LoadFile(stream, encoding);
}

bool TiXmlDocument::LoadFile(VFile* file, TiXmlEncoding encoding)
{
    if (!file) {
        ClearError();
        SetError(XML_ERROR_OPENING_FILE, nullptr, nullptr, XML_ENCODING_UNKNOWN);
        return false;
    }
    CFileInputStream stream(file, true);
    return LoadFile(stream, encoding);
}

bool TiXmlDocument::LoadFile(CInputStream& stream, TiXmlEncoding encoding)
{
    Clear();
    FreeBlocks();
    m_Location.Clear();
    ClearError();
    int size = stream.GetSize();
    if (size <= 0) {
        SetError(XML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, XML_ENCODING_UNKNOWN);
        return false;
    }
    auto* buffer = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(size) + 1));
    if (!buffer) {
        SetError(XML_ERROR_OUT_OF_MEMORY, nullptr, nullptr, XML_ENCODING_UNKNOWN);
        return false;
    }
    if (stream.Read(buffer, size) != size) {
        MemoryManager::Free(buffer);
        SetError(XML_ERROR_OPENING_FILE, nullptr, nullptr, XML_ENCODING_UNKNOWN);
        return false;
    }
    buffer[size] = 0;
    xmlbytes::NormaliseLineEnds(buffer, static_cast<uint>(size));
    Parse(buffer, nullptr, encoding);
    MemoryManager::Free(buffer);
    return !Error();
}

void xmlbytes::NormaliseLineEnds(char* text, uint size)
{
    // Done in place, as the text only ever gets shorter.
    char* end = static_cast<char*>(std::memchr(text, '\r', size));
    if (!end)
        return;
    const char* p = end;
    while (*p) {
        if (*p == '\r') {
            *end++ = '\n';
            if (*++p == '\n')
                ++p;
            continue;
        }
        const char* cr = std::strchr(p, '\r');
        size_t run = cr ? static_cast<size_t>(cr - p) : std::strlen(p);
        std::memmove(end, p, run);
        end += run;
        p += run;
    }
    *end = 0;
}

bool TiXmlDocument::SaveFile() const
{
    if (m_Value.IsEmpty())
        return false;
    return SaveFile(m_Value.cstr());
}

bool TiXmlDocument::SaveFile(const char* name) const
{
    CFileOutputStream stream(name);
    if (!stream.IsOpen())
        return false;
    return SaveFile(stream);
}

bool TiXmlDocument::SaveFile(COutputStream& stream) const
{
    // False when the stream took fewer bytes than it was given (a full disk,
    // a buffer that could not grow).
    t_WriteFailed = false;
    if (m_bUseBOM)
        Write(stream, reinterpret_cast<const char*>(kUtf8Lead), 3);
    Print(stream, 0);
    return !t_WriteFailed;
}

void TiXmlDocument::Print(COutputStream& stream, int) const
{
    for (const TiXmlNode* node = m_pFirstChild; node; node = node->NextSibling()) {
        node->Print(stream, 0);
        Write(stream, "\n");
    }
}

const char* TiXmlDocument::RegisterTag(const char* tag)
{
    if (!staticBuffer || !tag)
        return nullptr;
    const char* interned = staticBuffer->AddString(tag);
    if (interned && !m_RegisteredTags.Find(CStr(interned)))
        m_RegisteredTags.Insert(CStr(interned), interned);
    return interned;
}

bool TiXmlDocument::IsTagRegistered(const char* tag) const
{
    return tag && m_RegisteredTags.Find(CStr(tag)) != nullptr;
}

TiXmlBase* TiXmlDocument::Find(const char* path, int)
{
    TiXmlNode* node = RootElement();
    if (!node || !path)
        return nullptr;
    char component[256];
    while (true) {
        const char* dot = std::strchr(path, '.');
        size_t length = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
        // A component that does not fit names nothing.
        if (length >= sizeof component)
            return nullptr;
        std::memcpy(component, path, length);
        component[length] = 0;
        if (!dot) {
            TiXmlElement* element = node->ToElement();
            return element ? element->AttributeSet().Find(component) : nullptr;
        }
        node = node->FirstChild(component);
        if (!node)
            return nullptr;
        path = dot + 1;
    }
}

const char* TiXmlDocument::AttributeValue(const char* path)
{
    auto* attribute = static_cast<TiXmlAttribute*>(Find(path, 0));
    return attribute ? attribute->Value() : nullptr;
}

// Handles.

TiXmlHandle TiXmlHandle::FirstChild() const
{
    return TiXmlHandle(m_pNode ? m_pNode->FirstChild() : nullptr);
}

TiXmlHandle TiXmlHandle::FirstChild(const char* value) const
{
    return TiXmlHandle(m_pNode ? m_pNode->FirstChild(value) : nullptr);
}

TiXmlHandle TiXmlHandle::FirstChildElement() const
{
    return TiXmlHandle(m_pNode ? m_pNode->FirstChildElement() : nullptr);
}

TiXmlHandle TiXmlHandle::FirstChildElement(const char* value) const
{
    return TiXmlHandle(m_pNode ? m_pNode->FirstChildElement(value) : nullptr);
}

TiXmlHandle TiXmlHandle::Child(int index) const
{
    return TiXmlHandle(m_pNode ? FindSibling(m_pNode->FirstChild(), Walk::Forward, nullptr, false, index) : nullptr);
}

TiXmlHandle TiXmlHandle::Child(const char* value, int index) const
{
    return TiXmlHandle(m_pNode ? FindSibling(m_pNode->FirstChild(), Walk::Forward, value, false, index) : nullptr);
}

TiXmlHandle TiXmlHandle::ChildElement(int index) const
{
    return TiXmlHandle(m_pNode ? FindSiblingElement(m_pNode->FirstChild(), nullptr, index) : nullptr);
}

TiXmlHandle TiXmlHandle::ChildElement(const char* value, int index) const
{
    return TiXmlHandle(m_pNode ? FindSiblingElement(m_pNode->FirstChild(), value, index) : nullptr);
}

} // namespace qlr
