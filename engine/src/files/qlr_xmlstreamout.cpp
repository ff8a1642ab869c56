#include "files/qlr_xmlstreamout.h"

#include <cstdio>
#include <cstring>

#include "common/qlr_stream.h"

namespace qlr {

XmlStreamOut::XmlStreamOut(COutputStream* stream) : m_pStream(stream)
{
    Put("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
}

const char* XmlStreamOut::Indent(int depth)
{
    static const char indent[] = "                                "; // 32 spaces
    constexpr int width = sizeof indent - 1;
    if (depth < 0)
        depth = 0;
    if (depth > width)
        depth = width;
    return indent + width - depth;
}

void XmlStreamOut::Put(const char* text)
{
    if (text && *text)
        m_pStream->Write(text, static_cast<int>(std::strlen(text)));
}

// Names are written as given; values and data are escaped, so any text
// stays well-formed.
void XmlStreamOut::PutEscaped(const char* text)
{
    if (!text)
        return;
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        const char* entity = nullptr;
        switch (*p) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '\'':
            entity = "&apos;";
            break;
        default:
            continue;
        }
        if (p > run)
            m_pStream->Write(run, static_cast<int>(p - run));
        Put(entity);
        run = p + 1;
    }
    Put(run);
}

void XmlStreamOut::BeginElement(CStr name)
{
    if (m_iRefused > 0 || m_iDepth >= MAX_DEPTH) {
        ++m_iRefused;
        return;
    }
    if (m_iDepth > 0 && !m_Stack[m_iDepth - 1].closed) {
        Put(">\n");
        m_Stack[m_iDepth - 1].closed = true;
    }
    m_Stack[m_iDepth++] = {1, name, false};
    Put(Indent(m_iDepth));
    Put("<");
    Put(name.cstr());
}

void XmlStreamOut::WriteAttribute(CStr name, CStr value)
{
    if (m_iRefused > 0 || m_iDepth == 0)
        return;
    Put(" ");
    Put(name.cstr());
    Put("=\"");
    PutEscaped(value.cstr());
    Put("\"");
}

void XmlStreamOut::WriteAttribute(CStr name, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WriteAttribute(name, CStr(text));
}

void XmlStreamOut::WriteAttribute(CStr name, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    WriteAttribute(name, CStr(text));
}

void XmlStreamOut::WriteData(CStr text)
{
    if (m_iRefused > 0 || m_iDepth == 0)
        return;
    // Only an open start tag is ended: data after a child or after other
    // data must not carry a stray ">".
    Entry& entry = m_Stack[m_iDepth - 1];
    if (!entry.closed)
        Put(">");
    entry.closed = true;
    PutEscaped(text.cstr());
}

void XmlStreamOut::EndElement()
{
    if (m_iRefused > 0) {
        --m_iRefused;
        return;
    }
    if (m_iDepth == 0)
        return;
    const Entry& entry = m_Stack[--m_iDepth];
    if (!entry.closed) {
        Put(" />\n");
        return;
    }
    Put(Indent(m_iDepth));
    Put("</");
    Put(entry.name.cstr());
    Put(">\n");
}

} // namespace qlr
