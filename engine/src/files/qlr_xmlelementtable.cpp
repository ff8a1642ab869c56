#include "files/qlr_xmlelementtable.h"

#include <cstring>

#include "files/qlr_filestream.h"
#include "files/qlr_vfile.h"
#include "files/qlr_xml.h"
#include "qlr_xmlbytes.h"

namespace qlr {

namespace {

using xmlbytes::IsNameStart;
using xmlbytes::IsWhiteSpace;
using xmlbytes::NameEnd;

const char* SkipTableWhiteSpace(const char* p)
{
    while (IsWhiteSpace(*p))
        ++p;
    return p;
}

// A null name asks for any element.
bool IsNamed(const char* name, const char* asked)
{
    return !asked || std::strcmp(name, asked) == 0;
}

// The position after the comment that starts at p ("<!--"); null when it is
// not closed or holds a reference (a document decodes those, and refuses
// malformed ones).
const char* PastTableComment(const char* p)
{
    const char* body = p + 4;
    const char* end = std::strstr(body, "-->");
    if (!end || std::memchr(body, '&', static_cast<size_t>(end - body)))
        return nullptr;
    return end + 3;
}

// An element whose content is being read, with its last child element so
// far and whether any node (element, comment or text) came before.
struct OpenTableElement {
    XmlElementTable::Element* element;
    XmlElementTable::Element* lastChild;
    uint nameLength;
    bool hasNode;
};

} // namespace

const char* XmlElementTable::Element::Attribute(const char* attributeName) const
{
    for (uint i = 0; i < attributeCount; ++i)
        if (std::strcmp(attributes[i].name, attributeName) == 0)
            return attributes[i].value;
    return nullptr;
}

const XmlElementTable::Element* XmlElementTable::Element::FirstChildElement(const char* value) const
{
    const Element* e = firstChild;
    while (e && !IsNamed(e->name, value))
        e = e->next;
    return e;
}

const XmlElementTable::Element* XmlElementTable::Element::NextSiblingElement(const char* value) const
{
    const Element* e = next;
    while (e && !IsNamed(e->name, value))
        e = e->next;
    return e;
}

XmlElementTable::~XmlElementTable()
{
    Free();
}

void XmlElementTable::Free()
{
    if (m_pText)
        MemoryManager::Free(m_pText);
    if (m_pRecords)
        MemoryManager::Free(m_pRecords);
    m_pText = nullptr;
    m_pRecords = nullptr;
    m_pRoot = nullptr;
}

bool XmlElementTable::LoadFile(const char* path)
{
    Free();
    // Opened and read as the document reads a file: whole and once.
    CFileInputStream stream(path ? OpenPlainFile(path, FILEMODE_READ | FILEMODE_DIRECT) : nullptr, false);
    if (!stream.IsOpen())
        return false;
    const int size = stream.GetSize();
    if (size <= 0 || size > 0x3FFFFFF0)
        return false;
    // The text, then room for its names and texts (never more than the text).
    const uint bytes = static_cast<uint>(size) + 1;
    m_pText = static_cast<char*>(MemoryManager::Alloc(2 * bytes));
    if (!m_pText)
        return false;
    if (stream.Read(m_pText, size) != size) {
        Free();
        return false;
    }
    m_pText[size] = 0;
    xmlbytes::NormaliseLineEnds(m_pText, static_cast<uint>(size));
    if (!Build(static_cast<uint>(size))) {
        Free();
        return false;
    }
    return true;
}

bool XmlElementTable::Parse(const char* text)
{
    Free();
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0 || length > 0x3FFFFFF0)
        return false;
    const uint bytes = static_cast<uint>(length) + 1;
    m_pText = static_cast<char*>(MemoryManager::Alloc(2 * bytes));
    if (!m_pText)
        return false;
    std::memcpy(m_pText, text, bytes);
    if (!Build(static_cast<uint>(length))) {
        Free();
        return false;
    }
    return true;
}

bool XmlElementTable::Build(uint size)
{
    // A document reads what follows a byte-order mark as UTF-8 (other white
    // space, references), and white space condensing off keeps texts whole:
    // left to it.
    const auto* lead = reinterpret_cast<const uchar*>(m_pText);
    if ((lead[0] == 0xEF && lead[1] == 0xBB && lead[2] == 0xBF) || !TiXmlBase::IsWhiteSpaceCondensed())
        return false;

    // Every element starts with "<" and every attribute has its "=": the
    // records are counted from above in one pass and made in one block.
    const size_t length = std::strlen(m_pText);
    uint tags = 0, equals = 0;
    for (size_t i = 0; i < length; ++i) {
        tags += m_pText[i] == '<';
        equals += m_pText[i] == '=';
    }
    if (!tags)
        return false;
    const uint64 recordBytes = uint64(tags) * sizeof(Element) + uint64(equals) * sizeof(Attribute);
    if (recordBytes > 0x7FFFFFF0u)
        return false;
    m_pRecords = MemoryManager::Alloc(static_cast<uint>(recordBytes));
    if (!m_pRecords)
        return false;
    auto* elements = static_cast<Element*>(m_pRecords);
    auto* attributes = reinterpret_cast<Attribute*>(elements + tags);
    uint elementCount = 0, attributeCount = 0;

    // Names, values and texts are copied behind the text, each with its
    // terminator. Each copy is paid for by bytes of the text that no other
    // copy uses (a name by its "<" or "=", a value by its opening quote, a
    // text by the ">" before it), so the room of the text's size suffices.
    char* out = m_pText + size + 1;
    auto copy = [&out](const char* from, size_t n) {
        char* s = out;
        std::memcpy(out, from, n);
        out[n] = 0;
        out += n + 1;
        return s;
    };

    OpenTableElement open[MAX_DEPTH];
    uint depth = 0;
    const char* p = SkipTableWhiteSpace(m_pText);
    // The document's level: elements and comments; text there ends the
    // reading, as it ends the document's.
    while (*p == '<') {
        if (p[1] == '!' && p[2] == '-' && p[3] == '-') {
            p = PastTableComment(p);
            if (!p)
                return false;
            p = SkipTableWhiteSpace(p);
            continue;
        }
        if (!IsNameStart(static_cast<uchar>(p[1])))
            return false;
        // One element of the document's level with all it holds; p is at the
        // "<" of a start tag each time round.
        for (;;) {
            const char* nameStart = p + 1;
            const char* nameEnd = NameEnd(nameStart);
            if (!*nameEnd)
                return false;
            Element* e = &elements[elementCount++];
            e->name = copy(nameStart, static_cast<size_t>(nameEnd - nameStart));
            e->text = nullptr;
            e->attributes = attributes + attributeCount;
            e->attributeCount = 0;
            e->firstChild = nullptr;
            e->next = nullptr;
            if (depth) {
                OpenTableElement& parent = open[depth - 1];
                if (parent.lastChild)
                    parent.lastChild->next = e;
                else
                    parent.element->firstChild = e;
                parent.lastChild = e;
                parent.hasNode = true;
            } else if (!m_pRoot) {
                m_pRoot = e;
            }

            // The start tag's attributes.
            p = nameEnd;
            bool empty;
            for (;;) {
                p = SkipTableWhiteSpace(p);
                if (*p == '/') {
                    if (p[1] != '>')
                        return false;
                    p += 2;
                    empty = true;
                    break;
                }
                if (*p == '>') {
                    ++p;
                    empty = false;
                    break;
                }
                const char* attributeName = p;
                const char* attributeEnd = NameEnd(p);
                if (!attributeEnd || !*attributeEnd)
                    return false;
                p = SkipTableWhiteSpace(attributeEnd);
                if (*p != '=')
                    return false;
                p = SkipTableWhiteSpace(p + 1);
                const char quote = *p;
                if (quote != '\'' && quote != '"')
                    return false;
                const char* value = p + 1;
                const char* valueEnd = value;
                while (*valueEnd && *valueEnd != quote && *valueEnd != '&')
                    ++valueEnd;
                if (*valueEnd != quote || !valueEnd[1])
                    return false;
                p = valueEnd + 1;
                const size_t nameLength = static_cast<size_t>(attributeEnd - attributeName);
                const size_t valueLength = static_cast<size_t>(valueEnd - value);
                // A repeated name keeps its place and takes the later value.
                Attribute* repeated = nullptr;
                for (uint i = 0; i < e->attributeCount && !repeated; ++i) {
                    Attribute& a = attributes[e->attributes - attributes + i];
                    if (std::strncmp(a.name, attributeName, nameLength) == 0 && a.name[nameLength] == 0)
                        repeated = &a;
                }
                if (repeated) {
                    repeated->value = copy(value, valueLength);
                } else {
                    Attribute& a = attributes[attributeCount++];
                    a.name = copy(attributeName, nameLength);
                    a.value = copy(value, valueLength);
                    ++e->attributeCount;
                }
            }
            if (!empty) {
                if (depth == MAX_DEPTH)
                    return false;
                open[depth++] = OpenTableElement{e, nullptr, static_cast<uint>(nameEnd - nameStart), false};
            }

            // Content up to the next start tag, or until the element of the
            // document's level is closed.
            bool startTag = false;
            while (depth && !startTag) {
                OpenTableElement& current = open[depth - 1];
                p = SkipTableWhiteSpace(p);
                if (*p == '<') {
                    if (p[1] == '/') {
                        const uint n = current.nameLength;
                        if (std::strncmp(p + 2, current.element->name, n) != 0 || p[2 + n] != '>')
                            return false;
                        p += 3 + n;
                        --depth;
                    } else if (IsNameStart(static_cast<uchar>(p[1]))) {
                        startTag = true;
                    } else if (p[1] == '!' && p[2] == '-' && p[3] == '-') {
                        p = PastTableComment(p);
                        if (!p)
                            return false;
                        current.hasNode = true;
                    } else {
                        return false;
                    }
                    continue;
                }
                // A text (not blank: it starts with other than white space),
                // up to the next "<"; cut short by the end of the text, the
                // element is missing its end.
                const char* end = p;
                while (*end && *end != '<' && *end != '&')
                    ++end;
                if (*end != '<')
                    return false;
                if (!current.hasNode) {
                    // Runs of white space within become one space; white
                    // space before the "<" goes.
                    char* s = out;
                    for (const char* q = p; q < end;) {
                        if (IsWhiteSpace(*q)) {
                            while (q < end && IsWhiteSpace(*q))
                                ++q;
                            if (q < end)
                                *out++ = ' ';
                        } else {
                            *out++ = *q++;
                        }
                    }
                    *out++ = 0;
                    current.element->text = s;
                    current.hasNode = true;
                }
                p = end;
            }
            if (!startTag)
                break;
        }
        p = SkipTableWhiteSpace(p);
    }
    return m_pRoot != nullptr;
}

} // namespace qlr
