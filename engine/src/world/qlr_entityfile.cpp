// The entity-file reader (one template over run-time and editable data) and
// the writer of editable data.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_xml.h"
#include "world/qlr_entityfilefault.h"
#include "world/qlr_entitymanager.h"

namespace qlr {

namespace {

inline bool IsBlank(char c)
{
    return static_cast<signed char>(c) <= 32;
}

} // namespace

// The keys collected for the entities of one read. Nested entities apply
// their keys before the enclosing body goes on, so one buffer serves all;
// it grows as an entity needs. (Outside the anonymous namespace: the
// parser, a friend of the entity data, holds one.)
template <class Data> struct EntityFileKeyBuffer;

template <> struct EntityFileKeyBuffer<RTEntityData> {
    Array<RTEntitySource::RTValue> entries;
};
template <> struct EntityFileKeyBuffer<RWEntityData> {
    Array<const char*> pairs; // name, value, name, value ...
};

template <class Data> class EntityFileParser {
public:
    // Entities and groups nest at most this deep: the reader recurses once
    // per level, and a deeper text fails the read instead of the stack.
    static constexpr uint MAX_NESTING = 1024;

    EntityFileParser(EntityManager* manager, Data* data, char* text, uint length, const EntityDataFilter* filter)
        : m_pManager(manager), m_pData(data), m_pPos(text), m_pEnd(text + length), m_pFilter(filter)
    {
    }

    bool Run()
    {
        for (;;) {
            SkipBlanks();
            if (m_pPos >= m_pEnd)
                return true;
            if (*m_pPos == '<')
                return ReadTrailer();
            const char* token = NextToken();
            if (!*token)
                return true;
            const bool started = m_bStarted;
            m_bStarted = true;
            if (!std::strcmp(token, "$grp")) {
                if (!ReadGroup())
                    return false;
            } else if (!std::strcmp(token, "$ent")) {
                if (!ReadEntity(nullptr, false))
                    return false;
            } else {
                // A text that does not begin with an item is no entity file
                // at all; a stray token after items is a fault in one.
                m_Fault = started ? EntityFileFault::UNREADABLE : EntityFileFault::NOT_ENTITY;
                return false;
            }
        }
    }

    // Why the read that answered ok fell short (NONE when it read the whole
    // text).
    EntityFileFault Fault(bool ok) const
    {
        if (ok || m_Fault != EntityFileFault::NONE)
            return m_Fault;
        return m_pPos >= m_pEnd ? EntityFileFault::ENDS_EARLY : EntityFileFault::UNREADABLE;
    }

private:
    using Buffer = EntityFileKeyBuffer<Data>;

    void SkipBlanks()
    {
        while (m_pPos < m_pEnd && IsBlank(*m_pPos))
            ++m_pPos;
    }

    // The next token, cut in place (empty at the end of the text). Notes
    // whether more text follows on the token's line.
    const char* NextToken()
    {
        SkipBlanks();
        char* start = m_pPos;
        while (m_pPos < m_pEnd && !IsBlank(*m_pPos))
            ++m_pPos;
        char* stop = m_pPos;
        while (m_pPos < m_pEnd && IsBlank(*m_pPos) && *m_pPos != '\r' && *m_pPos != '\n')
            ++m_pPos;
        m_bMoreOnLine = m_pPos < m_pEnd && !IsBlank(*m_pPos);
        if (stop < m_pEnd)
            *stop = 0;
        if (start == m_pEnd)
            return m_pEnd; // the NUL after the text
        return start;
    }

    // The end of the line that begins at p.
    char* LineEnd(char* p) const
    {
        while (p < m_pEnd && *p != '\r' && *p != '\n')
            ++p;
        return p;
    }

    // The last double quote in [from, to), or null.
    static char* LastQuote(char* from, char* to)
    {
        for (char* q = to; q > from;)
            if (*--q == '"')
                return q;
        return nullptr;
    }

    // A quoted value after a key (optional "="), joined in place; null when
    // the opening quote is missing.
    const char* ReadValue()
    {
        SkipBlanks();
        if (m_pPos < m_pEnd && *m_pPos == '=') {
            ++m_pPos;
            SkipBlanks();
        }
        if (m_pPos >= m_pEnd || *m_pPos != '"')
            return nullptr;
        char* value = m_pPos + 1;
        char* lineEnd = LineEnd(value);
        char* close = LastQuote(value, lineEnd);
        char* write = close ? close : value;
        m_pPos = lineEnd;
        for (;;) {
            while (m_pPos < m_pEnd && (*m_pPos == '\r' || *m_pPos == '\n'))
                ++m_pPos;
            if (m_pPos >= m_pEnd || *m_pPos != '"')
                break;
            // A continuation line: its text up to its last quote, after a
            // CR LF pair. The write position stays at least two bytes
            // behind the line's text.
            char* from = m_pPos + 1;
            lineEnd = LineEnd(from);
            close = LastQuote(from, lineEnd);
            const size_t n = close ? size_t(close - from) : 0;
            *write++ = '\r';
            *write++ = '\n';
            std::memmove(write, from, n);
            write += n;
            m_pPos = lineEnd;
        }
        if (write < m_pEnd)
            *write = 0;
        return value;
    }

    // The token read where a "{" must stand: false for any other, the end
    // of the text noted as such.
    bool Opens(const char* token)
    {
        if (!std::strcmp(token, "{"))
            return true;
        m_Fault = *token ? EntityFileFault::UNREADABLE : EntityFileFault::ENDS_EARLY;
        return false;
    }

    // The definition and template a class token names; false (after the
    // messages) when neither exists.
    bool Resolve(const char* cls, const char* unknown, const EntityDef*& def, const EntitySource*& tmpl)
    {
        tmpl = nullptr;
        def = m_pManager ? m_pManager->GetEntityDef(CStr(cls)) : nullptr;
        if (def)
            return true;
        // An empty class token is the end of the text.
        m_Fault = *cls ? EntityFileFault::UNKNOWN_CLASS : EntityFileFault::ENDS_EARLY;
        EntityData* templates = m_pManager ? m_pManager->GetEntityTemplates() : nullptr;
        if (!templates) {
            LogSeamF(4, "!!! No entity for template \"%s\" found", cls);
            LogSeamF(4, unknown, cls);
            return false;
        }
        tmpl = templates->FindEntity(CStr(cls));
        if (!tmpl) {
            LogSeamF(4, unknown, cls);
            return false;
        }
        m_Fault = EntityFileFault::NONE;
        def = tmpl->GetDefinition();
        return true;
    }

    EntitySource* Create(const EntityDef* def, const char* name, const EntitySource* tmpl);

    // One level deeper for the call of read; fails beyond the limit.
    template <class F> bool Nested(F read)
    {
        if (m_iDepth >= MAX_NESTING)
            return false;
        ++m_iDepth;
        const bool ok = read();
        --m_iDepth;
        return ok;
    }

    bool ReadEntity(EntitySource* parent, bool skipped)
    {
        return Nested([&] { return ReadEntityAt(parent, skipped); });
    }
    bool ReadGroup()
    {
        return Nested([&] { return ReadGroupAt(); });
    }

    bool ReadEntityAt(EntitySource* parent, bool skipped)
    {
        const char* cls = NextToken();
        const bool more = m_bMoreOnLine;
        const EntityDef* def;
        const EntitySource* tmpl;
        if (!Resolve(cls, "Unknown entity '%s'", def, tmpl))
            return false;
        const char* name = "";
        if (more && m_pPos < m_pEnd && *m_pPos != '{')
            name = NextToken();
        skipped = skipped || (m_pFilter && !m_pFilter->Accept(def));
        EntitySource* source = nullptr;
        if (!skipped) {
            // Only memory refuses a source here.
            source = Create(def, name, tmpl);
            if (!source)
                return false;
            if (parent)
                m_pData->AddChild(parent, source);
        }
        if (!Opens(NextToken()))
            return false;
        return ReadBody(source, skipped);
    }

    bool ReadGroupAt()
    {
        const char* cls = NextToken();
        const EntityDef* def;
        const EntitySource* tmpl;
        if (!Resolve(cls, "Unknown group class '%s'", def, tmpl))
            return false;
        const bool skipped = m_pFilter && !m_pFilter->Accept(def);
        if (!Opens(NextToken()))
            return false;
        const char* layer = "";
        for (;;) {
            const char* token = NextToken();
            if (!*token) {
                m_Fault = EntityFileFault::ENDS_EARLY;
                return false;
            }
            if (!std::strcmp(token, "}"))
                return true;
            if (!std::strcmp(token, "_layer")) {
                layer = NextToken();
                continue;
            }
            const char* name = "";
            if (std::strcmp(token, "{")) {
                // A name that begins with a brace could not be told from the
                // body once written back.
                if (*token == '{')
                    return false;
                name = token;
                if (!Opens(NextToken()))
                    return false;
            }
            EntitySource* source = nullptr;
            if (!skipped) {
                source = Create(def, name, tmpl);
                if (!source)
                    return false;
                if (*layer)
                    SetLayer(source, layer);
            }
            if (!ReadBody(source, skipped))
                return false;
        }
    }

    // These two answer false when memory refuses a key.
    void SetLayer(EntitySource* source, const char* text);
    bool Collect(EntitySource* source, const char* name, const char* value);
    bool Apply(EntitySource* source, uint from);
    uint BufferSize() const;
    void Truncate(uint from);

    bool ReadBody(EntitySource* source, bool skipped)
    {
        const uint from = BufferSize();
        bool applied = false;
        for (;;) {
            const char* token = NextToken();
            if (!*token) {
                // The end of the text: the entity stands without its keys,
                // and the read tells that it ended early.
                Truncate(from);
                m_Fault = EntityFileFault::ENDS_EARLY;
                return true;
            }
            if (!std::strcmp(token, "{"))
                return false;
            if (!std::strcmp(token, "}")) {
                if (!applied && !Apply(source, from))
                    return false;
                // Keys after a nested entity belong to no entity.
                Truncate(from);
                return true;
            }
            if (!std::strcmp(token, "_layer")) {
                const char* layer = NextToken();
                if (source)
                    SetLayer(source, layer);
                continue;
            }
            if (!std::strcmp(token, "$grp")) {
                if (!ReadGroup())
                    return false;
                continue;
            }
            if (!std::strcmp(token, "$ent")) {
                if (!applied) {
                    if (!Apply(source, from))
                        return false;
                    applied = true;
                }
                Truncate(from);
                if (!ReadEntity(source, skipped))
                    return false;
                continue;
            }
            const char* value = ReadValue();
            if (!value)
                return false;
            if (source && *value && !Collect(source, token, value))
                return false;
        }
    }

    bool ReadTrailer()
    {
        TiXmlDocument document;
        document.Parse(m_pPos);
        if (document.Error()) {
            m_Fault = m_bStarted ? EntityFileFault::UNREADABLE : EntityFileFault::NOT_ENTITY;
            return false;
        }
        if (const TiXmlElement* root = document.RootElement())
            return m_pData->AddXMLNode(*root) != nullptr;
        return true;
    }

    EntityManager* m_pManager;
    Data* m_pData;
    char* m_pPos;
    char* m_pEnd;
    const EntityDataFilter* m_pFilter;
    bool m_bMoreOnLine = false;
    // An item was read (the text is an entity file as far as it goes).
    bool m_bStarted = false;
    EntityFileFault m_Fault = EntityFileFault::NONE;
    uint m_iDepth = 0;
    Buffer m_Buffer;
};

// --- run-time data

template <> EntitySource* EntityFileParser<RTEntityData>::Create(const EntityDef* def, const char* name,
                                                                 const EntitySource* tmpl)
{
    return m_pData->CreateEntity(def, CStr(name), m_pData->CreateID(), tmpl);
}

template <> void EntityFileParser<RTEntityData>::SetLayer(EntitySource*, const char*) {}

template <> bool EntityFileParser<RTEntityData>::Collect(EntitySource* source, const char* name, const char* value)
{
    const uint index = source->GetDefinition() ? source->GetDefinition()->GetKeyIndex(CStr(name)) : EntityDef::NONE;
    if (index == EntityDef::NONE)
        return true;
    uint payload = 0;
    switch (source->GetDefinition()->GetKeyType(index)) {
    case VT_VECTOR: payload = 12; break;
    case VT_STRING: payload = (static_cast<uint>(std::strlen(value)) + 4) & ~3u; break;
    default: break;
    }
    return m_Buffer.entries.Insert(RTEntitySource::RTValue{index, value, payload}) >= 0;
}

template <> uint EntityFileParser<RTEntityData>::BufferSize() const
{
    return m_Buffer.entries.Count();
}

template <> void EntityFileParser<RTEntityData>::Truncate(uint from)
{
    while (m_Buffer.entries.Count() > from)
        m_Buffer.entries.RemoveAt(m_Buffer.entries.Count() - 1);
}

template <> bool EntityFileParser<RTEntityData>::Apply(EntitySource* source, uint from)
{
    if (!source)
        return true;
    uint payload = 0;
    const uint count = m_Buffer.entries.Count() - from;
    for (uint i = from; i < m_Buffer.entries.Count(); ++i)
        payload += m_Buffer.entries[i].payloadSize;
    return static_cast<RTEntitySource*>(source)->SetKeys(count, count ? &m_Buffer.entries[from] : nullptr, payload);
}

// --- editable data

template <> EntitySource* EntityFileParser<RWEntityData>::Create(const EntityDef* def, const char* name,
                                                                 const EntitySource* tmpl)
{
    return m_pData->Create(def, CStr(name), m_pData->CreateID(), tmpl);
}

template <> void EntityFileParser<RWEntityData>::SetLayer(EntitySource* source, const char* text)
{
    source->SetLayerID(static_cast<uint>(std::atol(text)));
}

template <> bool EntityFileParser<RWEntityData>::Collect(EntitySource*, const char* name, const char* value)
{
    if (m_Buffer.pairs.Insert(name) < 0)
        return false;
    if (m_Buffer.pairs.Insert(value) >= 0)
        return true;
    m_Buffer.pairs.RemoveAt(m_Buffer.pairs.Count() - 1); // no name without its value
    return false;
}

template <> uint EntityFileParser<RWEntityData>::BufferSize() const
{
    return m_Buffer.pairs.Count();
}

template <> void EntityFileParser<RWEntityData>::Truncate(uint from)
{
    while (m_Buffer.pairs.Count() > from)
        m_Buffer.pairs.RemoveAt(m_Buffer.pairs.Count() - 1);
}

template <> bool EntityFileParser<RWEntityData>::Apply(EntitySource* source, uint from)
{
    if (!source)
        return true;
    const uint count = (m_Buffer.pairs.Count() - from) / 2;
    return static_cast<RWEntitySource*>(source)->SetKeys(count, count ? &m_Buffer.pairs[from] : nullptr);
}

// ---------------------------------------------------------------------------
// Parse

bool RTEntityData::Parse(const EntityDataFilter* filter, EntityFileFault* fault)
{
    if (fault)
        *fault = EntityFileFault::UNREADABLE;
    if (m_Sources.Count() || IsLocked() || !m_pText)
        return false;
    Lock();
    EntityFileParser<RTEntityData> parser(GetEntityManager(), this, m_pText, m_iLength, filter);
    const bool ok = parser.Run();
    Unlock();
    if (fault)
        *fault = parser.Fault(ok);
    return ok;
}

bool RTEntityData::Parse(char* text, uint length, const EntityDataFilter* filter, EntityFileFault* fault)
{
    if (fault)
        *fault = EntityFileFault::UNREADABLE;
    if (m_Sources.Count() || IsLocked())
        return false;
    if (text != m_pText) {
        ReleaseText();
        m_pText = text;
        m_iLength = length;
    }
    return Parse(filter, fault);
}

bool RWEntityData::Parse(const char* text, uint length, const EntityDataFilter* filter, EntityFileFault* fault)
{
    if (fault)
        *fault = EntityFileFault::UNREADABLE;
    if (m_Sources.Count() || IsLocked() || !text)
        return false;
    // The reader cuts tokens and joins values in place: it works on a copy,
    // and the sources copy what they keep.
    char* copy = static_cast<char*>(MemoryManager::Alloc(length + 1));
    if (!copy)
        return false;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    Lock();
    EntityFileParser<RWEntityData> parser(GetEntityManager(), this, copy, length, filter);
    const bool ok = parser.Run();
    Unlock();
    MemoryManager::Free(copy);
    if (fault)
        *fault = parser.Fault(ok);
    return ok;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

void WriteFloat(COutputStream& stream, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
    const size_t n = std::strlen(text);
    if (n > 5 && !std::strcmp(text + n - 5, ".0000"))
        text[n - 5] = 0;
    stream << text;
}

// The name the header gives: the template's name, else the class.
CStr HeaderClass(const EntitySource* source)
{
    CStr name = source->GetTemplate() ? source->GetTemplate()->GetName() : source->GetClass();
    return name.IsNull() ? CStr("") : name;
}

} // namespace

void RWEntityData::SaveEntity(COutputStream& stream, const RWEntitySource* source, bool inGroup) const
{
    char number[32];
    if (!inGroup) {
        stream << "$ent " << HeaderClass(source);
        if (!source->GetName().IsEmpty())
            stream << " " << source->GetName();
        stream << " {\n";
        if (source->GetOwnLayerID()) {
            std::snprintf(number, sizeof number, "%u", source->GetOwnLayerID());
            stream << " _layer " << number << "\n";
        }
    } else {
        if (!source->GetName().IsEmpty())
            stream << source->GetName() << " ";
        stream << "{\n";
    }

    // Keys by definition key index (undeclared keys last, in their order);
    // of several with the same index only the first.
    const uint n = source->GetNumKeys();
    Array<uint> order;
    for (uint i = 0; i < n; ++i)
        order.Insert(i);
    auto defIndex = [&](uint position) -> long long {
        const int k = source->GetKeyDefIndex(position);
        return k < 0 ? 0x100000000LL : k;
    };
    std::stable_sort(order.begin(), order.end(), [&](uint a, uint b) { return defIndex(a) < defIndex(b); });
    long long previous = -1;
    for (uint i : order) {
        const long long index = defIndex(i);
        if (index == previous && index != 0x100000000LL)
            continue;
        previous = index;
        const CStr name = source->GetKeyName(i);
        const VType type = source->GetKeyType(i);
        if (type == VT_FLOAT && (name == CStr("angle") || name == CStr("angle2") || name == CStr("angle3")) &&
            std::fabs(source->GetFloat(i)) < 0.0001f)
            continue;
        stream << " " << name << " \"";
        switch (type) {
        case VT_INT:
            std::snprintf(number, sizeof number, "%d", source->GetInt(i));
            stream << number << "\"\n";
            break;
        case VT_FLOAT:
            WriteFloat(stream, source->GetFloat(i));
            stream << "\"\n";
            break;
        case VT_VECTOR: {
            const Vector3& v = source->GetVector(i);
            char text[160];
            std::snprintf(text, sizeof text, "%.4f %.4f %.4f", static_cast<double>(v.x), static_cast<double>(v.y),
                          static_cast<double>(v.z));
            stream << text << "\"\n";
            break;
        }
        default: {
            // Lines at each CR LF; every further line is a quoted line of
            // its own.
            const char* text = source->GetString(i).cstr();
            const char* p = text ? text : "";
            for (;;) {
                const char* br = std::strstr(p, "\r\n");
                if (!br) {
                    stream.Write(p, static_cast<int>(std::strlen(p)));
                    stream << "\"\n";
                    break;
                }
                stream.Write(p, static_cast<int>(br - p));
                stream << "\"\n";
                p = br + 2;
                if (!*p)
                    break;
                stream << "\"";
            }
            break;
        }
        }
    }

    // Children, by their chain.
    uint steps = 0;
    for (uint id = source->GetChildrenID(); id && steps <= m_Sources.Count(); ++steps) {
        const EntitySource* child = FindEntityByID(id);
        if (!child)
            break;
        SaveEntity(stream, static_cast<const RWEntitySource*>(child), false);
        id = child->GetSiblingID();
    }
    stream << "}\n";
}

void RWEntityData::Write(COutputStream& stream) const
{
    for (const EntitySource* s : m_Sources)
        if (!s->GetParentID())
            SaveEntity(stream, static_cast<const RWEntitySource*>(s), false);
    for (const TiXmlNode* node = FirstXMLNode(nullptr); node; node = node->NextSibling())
        node->Print(stream, 0);
}

bool RWEntityData::Save(CStr path)
{
    FileSystem* fs = GetFileSystem();
    VFile* file = fs && !path.IsEmpty() ? fs->Open(path.cstr(), FILEMODE_CREATE) : nullptr;
    if (!file)
        return false;
    CFileOutputStream stream(file, false);
    Write(stream);
    stream.Close();
    return true;
}

bool RWEntityData::Alike(const RWEntitySource* a, const RWEntitySource* b) const
{
    const EntityDef* da = a->GetDefinition();
    const EntityDef* db = b->GetDefinition();
    return (da ? da->GetPriority() : 0) == (db ? db->GetPriority() : 0) && a->GetTemplate() == b->GetTemplate() &&
           a->GetClass() == b->GetClass() && a->GetLayerID() == b->GetLayerID();
}

uint RWEntityData::CountEqual(const Array<SortEntity>& array, uint index) const
{
    uint n = 1;
    while (index + n < array.Count() && Alike(array[index].source, array[index + n].source))
        ++n;
    return n;
}

void RWEntityData::SaveEntityArray(Array<SortEntity>& array, COutputStream& stream) const
{
    std::sort(array.begin(), array.end(), [](const SortEntity& x, const SortEntity& y) {
        const RWEntitySource* a = x.source;
        const RWEntitySource* b = y.source;
        const int pa = a->GetDefinition() ? a->GetDefinition()->GetPriority() : 0;
        const int pb = b->GetDefinition() ? b->GetDefinition()->GetPriority() : 0;
        if (pa != pb)
            return pa > pb;
        if (a->GetTemplate() != b->GetTemplate())
            return std::less<const EntitySource*>()(a->GetTemplate(), b->GetTemplate());
        const int c = std::strcmp(a->GetClass().cstr() ? a->GetClass().cstr() : "",
                                  b->GetClass().cstr() ? b->GetClass().cstr() : "");
        if (c)
            return c < 0;
        if (a->GetLayerID() != b->GetLayerID())
            return a->GetLayerID() < b->GetLayerID();
        return a->GetID() < b->GetID();
    });
    char number[32];
    for (uint i = 0; i < array.Count();) {
        const uint run = CountEqual(array, i);
        const RWEntitySource* first = array[i].source;
        if (run == 1) {
            SaveEntity(stream, first, false);
        } else {
            stream << "$grp " << HeaderClass(first) << " {\n";
            const uint own = first->GetOwnLayerID();
            if (own && (!first->GetTemplate() || first->GetTemplate()->GetLayerID() != own)) {
                std::snprintf(number, sizeof number, "%u", own);
                stream << "_layer " << number << "\n";
            }
            for (uint k = 0; k < run; ++k)
                SaveEntity(stream, array[i + k].source, true);
            stream << "}\n";
        }
        i += run;
    }
}

} // namespace qlr
