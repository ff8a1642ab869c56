// Text expansion through the string table.
#include "widgets/qlr_widgetmanager.h"

#include <string>

#include "core/qlr_logseam.h"
#include "files/qlr_stringtable.h"

namespace qlr {

namespace {

bool IsIdentifierByte(unsigned char c)
{
    return c == 0x2D || (c >= 0x30 && c <= 0x39) || (c >= 0x40 && c <= 0x5A) || (c >= 0x5F && c <= 0x7A);
}

// A narrow value as wide characters, byte by byte; nothing in it expands.
void AppendLiteral(std::u16string& out, const char* value)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p)
        out.push_back(static_cast<char16_t>(*p));
}

// The localised text without its markup ("<" up to and including the next
// "/>"; a "<" without one is kept as it is), its "%1".."%9" replaced by the
// values when there are any.
void AppendLocalised(std::u16string& out, const wchar* text, const char* const* values, uint count)
{
    for (const wchar* p = text; *p;) {
        if (*p == u'<') {
            const wchar* end = p + 1;
            while (*end && !(end[0] == u'/' && end[1] == u'>'))
                ++end;
            if (*end) {
                p = end + 2;
                continue;
            }
        }
        if (count && *p == u'%' && p[1] >= u'1' && p[1] <= u'9' && static_cast<uint>(p[1] - u'1') < count) {
            AppendLiteral(out, values[p[1] - u'1']);
            p += 2;
            continue;
        }
        out.push_back(*p++);
    }
}

} // namespace

void WidgetManager::SetStringTable(StringTable* strings)
{
    if (strings == m_pStringTable)
        return;
    if (strings)
        strings->AddRef();
    if (m_pStringTable)
        m_pStringTable->Release();
    m_pStringTable = strings;
}

void WidgetManager::TranslateString(WString& result, const char* text, const char* const* values) const
{
    uint count = 0;
    if (values) {
        while (values[count])
            ++count;
    }
    std::u16string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        // A run of plain bytes at once: each becomes its own character.
        const unsigned char* run = p;
        while (*p && *p != '%' && *p != '#')
            ++p;
        if (p != run) {
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(p - run));
            for (char16_t* o = out.data() + at; run != p; ++run)
                *o++ = static_cast<char16_t>(*run);
            continue;
        }
        if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
            const uint at = static_cast<uint>(p[1] - '1');
            if (at < count)
                AppendLiteral(out, values[at]);
            p += 2;
            continue;
        }
        if (*p == '#') {
            const unsigned char* start = ++p;
            while (*p && IsIdentifierByte(*p))
                ++p;
            const std::string id(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
            const wchar* localised = m_pStringTable ? m_pStringTable->GetText(id.c_str()) : nullptr;
            if (localised) {
                AppendLocalised(out, localised, values, count);
            } else {
                LogSeamF(4, "Missing string ID = %s", id.c_str());
                out.push_back(u'#');
                AppendLiteral(out, id.c_str());
            }
            continue;
        }
        out.push_back(static_cast<char16_t>(*p++));
    }
    result.Assign(reinterpret_cast<const wchar*>(out.data()), static_cast<uint>(out.size()));
}

} // namespace qlr
