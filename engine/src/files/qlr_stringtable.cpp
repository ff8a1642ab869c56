// Localised string tables: the key tree, typed properties, loading from the
// XML file, and the two forms a table takes. The game looks texts up by key
// all the time (every label and subtitle), so keys sit in an AVL tree by
// hash, in an array of their own; a compact form keeps keys and texts in one
// byte store, and an editable form owns each string and can save the file
// again. A load that cannot get the memory for a key, text or value fails as
// a whole rather than leaving a table with texts missing, and a file whose
// open was refused for want of memory is not taken for a missing one that a
// save may replace.
#include "files/qlr_stringtable.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/qlr_memoryallocator.h"
#include "common/qlr_memorybuffer.h"
#include "core/qlr_logseam.h"
#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_utf8.h"
#include "files/qlr_xml.h"
#include "plat_file.h"

namespace qlr {

namespace {

const wchar kEmptyWide[1] = {0};

template <class T> T* NewValue(const T& v)
{
    void* block = SmallBlockNew(sizeof(T), nullptr, 0);
    return block ? new (block) T(v) : nullptr;
}

// A string value holding a copy of the text; null when memory is refused.
String* NewText(const char* text)
{
    void* block = SmallBlockNew(sizeof(String), nullptr, 0);
    if (!block)
        return nullptr;
    auto* value = new (block) String();
    if (text && !value->Assign(text, qlr::strlen(text))) {
        value->~String();
        SmallBlockDelete(block, sizeof(String));
        return nullptr;
    }
    return value;
}

} // namespace

struct StringTableImpl::Container {
    QLR_SMALLBLOCK_OPERATORS
    String name;
    int firstChild = -1;
    int nextSibling = -1;
    int parent = -1;
    Array<int> strings;
};

uint StringTable::KeyHash(const char* key)
{
    return GetHashValueI(CStr(key));
}

// ---------------------------------------------------------------------------
// The shared part.

StringTableImpl::~StringTableImpl()
{
    DeleteContainers();
}

void StringTableImpl::DeleteContainers()
{
    for (Container* c : m_Containers)
        delete c;
    m_Containers.Clear();
    m_Containers.SetCapacity(0);
}

void StringTableImpl::GetContainerName(CStr* out, int container)
{
    if (out)
        *out = ValidContainer(container) ? m_Containers[static_cast<uint>(container)]->name.ToCStr() : CStr();
}

int StringTableImpl::GetContainerNextSibling(int container)
{
    return ValidContainer(container) ? m_Containers[static_cast<uint>(container)]->nextSibling : -1;
}

int StringTableImpl::GetContainerFirstChild(int container)
{
    return ValidContainer(container) ? m_Containers[static_cast<uint>(container)]->firstChild : -1;
}

int StringTableImpl::GetContainerParent(int container)
{
    return ValidContainer(container) ? m_Containers[static_cast<uint>(container)]->parent : -1;
}

int StringTableImpl::GetContainerNumStrings(int container)
{
    return ValidContainer(container) ? static_cast<int>(m_Containers[static_cast<uint>(container)]->strings.Count())
                                     : 0;
}

void StringTableImpl::GetContainerStringKey(CStr* out, int container, int position)
{
    if (!out)
        return;
    *out = CStr();
    if (!ValidContainer(container))
        return;
    const Array<int>& list = m_Containers[static_cast<uint>(container)]->strings;
    if (position >= 0 && static_cast<uint>(position) < list.Count())
        *out = CStr(StringKey(list[static_cast<uint>(position)]));
}

const wchar* StringTableImpl::GetContainerStringText(int container, int position)
{
    if (!ValidContainer(container))
        return nullptr;
    const Array<int>& list = m_Containers[static_cast<uint>(container)]->strings;
    if (position < 0 || static_cast<uint>(position) >= list.Count())
        return nullptr;
    return StringText(list[static_cast<uint>(position)]);
}

int StringTableImpl::AddContainer(const char* name, int parent)
{
    // Only the first container stands without a parent.
    if (parent != -1 && !ValidContainer(parent))
        return -1;
    auto* c = new Container;
    if (!c)
        return -1;
    if (name && !c->name.Assign(name, qlr::strlen(name))) {
        delete c;
        return -1;
    }
    c->parent = parent;
    int index = m_Containers.Insert(c);
    if (index < 0) {
        delete c;
        return -1;
    }
    if (parent >= 0) {
        Container* p = m_Containers[static_cast<uint>(parent)];
        if (p->firstChild < 0) {
            p->firstChild = index;
        } else {
            int last = p->firstChild;
            while (m_Containers[static_cast<uint>(last)]->nextSibling >= 0)
                last = m_Containers[static_cast<uint>(last)]->nextSibling;
            m_Containers[static_cast<uint>(last)]->nextSibling = index;
        }
    }
    return index;
}

int StringTableImpl::CompareKey(uint hash, const char* key, int index)
{
    const int a = static_cast<int>(hash);
    const int b = static_cast<int>(m_Keys[static_cast<uint>(index)].hash);
    if (a != b)
        return a < b ? -1 : 1;
    return qlr_strcmpi(key, StringKey(index));
}

int StringTableImpl::FindString(const char* key)
{
    if (!key)
        return -1;
    const uint hash = KeyHash(key);
    ushort node = m_Root;
    while (node != NO_LINK) {
        int order = CompareKey(hash, key, node);
        if (order == 0)
            return node;
        node = m_Keys[node].links[order < 0 ? 0 : 1];
    }
    return -1;
}

// The key tree is an AVL tree: the heights of a node's two subtrees differ
// by one at most, so a search visits at most about 1.44 log2(n) strings
// whatever order the keys come in (keys whose hashes rise one after another
// would make a plain search tree a list). Keys are unique without case, so
// hash and key together order every string. The nodes sit in one array of
// their own, apart from the string records, so that a search touches little
// memory.

namespace {

// A tree of 65,535 strings is at most 23 high (an AVL tree of height h
// holds at least F(h + 2) - 1 nodes); a path never needs more room.
constexpr int kMaxPath = 32;

} // namespace

int StringTableImpl::Height(ushort node) const
{
    return node == NO_LINK ? 0 : m_Keys[node].height;
}

void StringTableImpl::Update(ushort node)
{
    KeyNode& t = m_Keys[node];
    int left = Height(t.links[0]);
    int right = Height(t.links[1]);
    t.height = static_cast<ushort>(1 + (left > right ? left : right));
}

// Lifts the child on `side` (0 left, 1 right) into the node's place and
// answers it.
ushort StringTableImpl::Rotate(ushort node, int side)
{
    KeyNode& t = m_Keys[node];
    ushort child = t.links[side];
    KeyNode& c = m_Keys[child];
    t.links[side] = c.links[1 - side];
    c.links[1 - side] = node;
    Update(node);
    Update(child);
    return child;
}

// Rebalances the subtree under node after one insertion below it; answers
// the subtree's root.
ushort StringTableImpl::Balance(ushort node)
{
    Update(node);
    const KeyNode& t = m_Keys[node];
    const int balance = Height(t.links[1]) - Height(t.links[0]);
    if (balance >= -1 && balance <= 1)
        return node;
    const int heavy = balance > 1 ? 1 : 0;
    const ushort tall = t.links[heavy];
    const KeyNode& h = m_Keys[tall];
    if (Height(h.links[1 - heavy]) > Height(h.links[heavy]))
        m_Keys[node].links[heavy] = Rotate(tall, 1 - heavy);
    return Rotate(node, heavy);
}

bool StringTableImpl::LinkString(int index, uint hash)
{
    if (index != static_cast<int>(m_Keys.Count()))
        return false;
    KeyNode added;
    added.hash = hash;
    if (m_Keys.Insert(added) < 0)
        return false;
    // Down the search path, remembering it, then back up rebalancing.
    ushort path[kMaxPath];
    int sides[kMaxPath];
    int depth = 0;
    const char* key = StringKey(index);
    for (ushort node = m_Root; node != NO_LINK; node = m_Keys[node].links[sides[depth++]]) {
        path[depth] = node;
        sides[depth] = CompareKey(hash, key, node) < 0 ? 0 : 1;
    }
    ushort child = static_cast<ushort>(index);
    while (depth > 0) {
        --depth;
        const ushort node = path[depth];
        const ushort before = m_Keys[node].height;
        m_Keys[node].links[sides[depth]] = child;
        child = Balance(node);
        // A subtree that kept its root and its height changes nothing above.
        if (child == node && m_Keys[node].height == before) {
            depth = 0;
            child = m_Root;
            break;
        }
    }
    m_Root = child;
    return true;
}

int StringTableImpl::GetTreeHeight()
{
    if (m_Root == NO_LINK)
        return 0;
    // Walks the links themselves (not the stored heights), depth first with
    // an explicit stack.
    Array<Pair<int, int>> stack;
    stack.Insert(Pair<int, int>(m_Root, 1));
    int height = 0;
    while (stack.Count()) {
        Pair<int, int> top = stack.RemoveAt(stack.Count() - 1);
        height = top.value > height ? top.value : height;
        const KeyNode& t = m_Keys[static_cast<uint>(top.key)];
        for (int side = 0; side < 2; ++side)
            if (t.links[side] != NO_LINK)
                stack.Insert(Pair<int, int>(t.links[side], top.value + 1));
    }
    return height;
}

const wchar* StringTableImpl::GetText(const char* key)
{
    int i = FindString(key);
    return i < 0 ? nullptr : StringText(i);
}

int StringTableImpl::FindContainerOfString(int index)
{
    for (uint c = 0; c < m_Containers.Count(); ++c)
        if (m_Containers[c]->strings.Find(index) >= 0)
            return static_cast<int>(c);
    return -1;
}

// ---------------------------------------------------------------------------
// Properties.

int StringTableImpl::AddProperty(const BaseVariableDef& def)
{
    BaseVariableDef copy;
    def.CopyStatic(copy);
    copy.m_iIndex = m_Properties.Count();
    int index = m_Properties.Insert(copy);
    if (index < 0 || !copy.m_Name)
        return index;
    int known;
    if (!m_PropertyNames.Find(copy.m_Name, known) && !m_PropertyNames.Insert(copy.m_Name, index)) {
        // Refused: a property that its name does not find is no property.
        m_Properties.RemoveAt(static_cast<uint>(index));
        return -1;
    }
    return index;
}

int StringTableImpl::FindProperty(const char* name)
{
    if (!name)
        return -1;
    int index;
    return m_PropertyNames.Find(name, index) ? index : -1;
}

BaseVariableDef* StringTableImpl::GetPropertyDef(const char* name)
{
    int i = FindProperty(name);
    return i < 0 ? nullptr : &m_Properties[static_cast<uint>(i)];
}

BaseVariableDef* StringTableImpl::GetPropertyDef(int property)
{
    if (property < 0 || static_cast<uint>(property) >= m_Properties.Count())
        return nullptr;
    return &m_Properties[static_cast<uint>(property)];
}

void StringTableImpl::ReleaseValue(int property, void* value)
{
    if (!value)
        return;
    BaseVariableDef* def = GetPropertyDef(property);
    int type = def ? static_cast<int>(def->m_Type) : 0;
    switch (type) {
    case DVT_UNOWNED_9:
    case DVT_UNOWNED_13:
        break;
    case DVT_FLOAT:
        SmallBlockDelete(value, sizeof(float));
        break;
    case DVT_INT:
        SmallBlockDelete(value, sizeof(int));
        break;
    case DVT_BOOL:
        SmallBlockDelete(value, sizeof(bool));
        break;
    case DVT_STRING:
        static_cast<String*>(value)->~String();
        SmallBlockDelete(value, sizeof(String));
        break;
    default:
        SmallBlockDelete(value);
        break;
    }
}

void StringTableImpl::ReleaseValues(Array<PropertyValue>& values)
{
    for (PropertyValue& v : values)
        ReleaseValue(v.property, v.value);
    values.Clear();
    values.SetCapacity(0);
}

bool StringTableImpl::SetPropertyValue(int index, int property, void* value)
{
    Array<PropertyValue>* values = ValidString(index) ? StringValues(index) : nullptr;
    if (!values || !GetPropertyDef(property)) {
        ReleaseValue(property, value);
        return false;
    }
    // Binary search by property index.
    int lo = 0, hi = static_cast<int>(values->Count()) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        PropertyValue& v = (*values)[static_cast<uint>(mid)];
        if (v.property == property) {
            if (v.value != value)
                ReleaseValue(property, v.value);
            v.value = value;
            return true;
        }
        if (v.property < property)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (values->Insert(PropertyValue{property, value}) < 0) {
        ReleaseValue(property, value);
        return false;
    }
    // Move the new pair down into its place.
    for (uint i = values->Count() - 1; i > static_cast<uint>(lo); --i) {
        PropertyValue t = (*values)[i];
        (*values)[i] = (*values)[i - 1];
        (*values)[i - 1] = t;
    }
    return true;
}

void StringTableImpl::SetPropertyText(int index, int property, const char* text)
{
    if (String* value = NewText(text))
        SetPropertyValue(index, property, value);
}

const char* StringTableImpl::GetPropertyText(int index, int property)
{
    // Only string properties hold a text; others would be misread.
    BaseVariableDef* def = GetPropertyDef(property);
    if (!def || def->m_Type != DVT_STRING || !ValidString(index))
        return nullptr;
    for (const PropertyValue& v : *StringValues(index))
        if (v.property == property)
            return v.value ? static_cast<String*>(v.value)->cstr() : nullptr;
    return nullptr;
}

void StringTableImpl::Clear()
{
    for (int i = 0; i < GetNumStrings(); ++i)
        ReleaseValues(*StringValues(i));
    ClearStrings();
    m_Keys.Clear();
    m_Keys.SetCapacity(0);
    m_Root = NO_LINK;
    DeleteContainers();
}

void StringTableImpl::ClearAll()
{
    Clear();
    m_Properties.Clear();
    m_Properties.SetCapacity(0);
    m_PropertyNames.Clear();
}

// ---------------------------------------------------------------------------
// Loading.

namespace {

// Reads the containers and keys of a loaded document into the table. A
// refused allocation anywhere sets `refused`: the load then fails as a whole
// rather than leaving a table with keys, texts or values missing.
struct Loader {
    StringTableImpl* table;
    const char* language;
    bool refused = false;

    void ReadContainer(const TiXmlElement* element, int parent)
    {
        CStr name = element->Attribute("name", static_cast<const char*>(nullptr));
        if (name.IsEmpty())
            return;
        int container = table->AddContainer(name.cstr(), parent);
        if (container < 0) {
            refused = true; // the parent exists: only memory can be missing
            return;
        }
        for (const TiXmlElement* child = element->FirstChildElement(); child && !refused;
             child = child->NextSiblingElement()) {
            if (std::strcmp(child->Value(), "Key") == 0)
                ReadKey(child, container);
            else if (std::strcmp(child->Value(), "Container") == 0)
                ReadContainer(child, container);
        }
    }

    void ReadKey(const TiXmlElement* key, int container)
    {
        CStr id = key->Attribute("ID", static_cast<const char*>(nullptr));
        if (id.IsEmpty())
            return;
        const TiXmlElement* chosen = nullptr;
        const TiXmlElement* original = nullptr;
        const TiXmlNode* comment = nullptr;
        for (const TiXmlNode* node = key->FirstChild(); node; node = node->NextSibling()) {
            if (node->ToComment())
                comment = node;
            const TiXmlElement* e = node->ToElement();
            if (!e)
                continue;
            if (!chosen && language && qlr_strcmpi(e->Value(), language) == 0)
                chosen = e;
            if (!original && qlr_strcmpi(e->Value(), "Original") == 0)
                original = e;
        }
        if (!chosen)
            chosen = original;
        if (!chosen || !chosen->FirstChild())
            return;
        WString text, note;
        if (UTF8::ToUnicode(text, chosen->FirstChild()->Value()) < 0 ||
            (comment && UTF8::ToUnicode(note, comment->Value()) < 0)) {
            refused = true;
            return;
        }
        int index = table->InsertString(id.cstr(), text.cstr(), note.cstr());
        if (index < 0) {
            // Past the last string the key is left out; short of it, memory
            // was refused.
            refused = table->GetNumStrings() < StringTable::MAX_STRINGS;
            return;
        }
        if (!table->AddStringToContainer(container, index)) {
            refused = true;
            return;
        }
        for (const TiXmlAttribute* a = key->FirstAttribute(); a; a = a->Next()) {
            if (!*a->Value())
                continue;
            int property = table->FindProperty(a->Name());
            if (property < 0)
                continue;
            void* value = nullptr;
            int type = table->GetPropertyDef(property)->m_Type;
            switch (type) {
            case DVT_FLOAT:
                value = NewValue(CStr(a->Value()).ToFloat());
                break;
            case DVT_INT:
                value = NewValue(static_cast<int>(std::atol(a->Value())));
                break;
            case DVT_BOOL:
                value = NewValue(std::strcmp(a->Value(), "true") == 0 || std::strcmp(a->Value(), "1") == 0);
                break;
            case DVT_STRING:
                value = NewText(a->Value());
                break;
            default:
                continue; // other types store no value
            }
            if (!value || !table->SetPropertyValue(index, property, value)) {
                refused = true;
                return;
            }
        }
    }
};

// Texts keep their spaces and line ends while a table is read.
struct KeepWhiteSpace {
    bool previous = TiXmlBase::IsWhiteSpaceCondensed();
    KeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(false); }
    ~KeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(previous); }
};

} // namespace

bool StringTableImpl::AddStringToContainer(int container, int index)
{
    return ValidContainer(container) && m_Containers[static_cast<uint>(container)]->strings.Insert(index) >= 0;
}

int StringTableImpl::Load(const char* fileName, const char* language)
{
    Clear();
    if (!fileName)
        return 0;
    CFileInputStream stream(fileName);
    if (!stream.IsOpen())
        return 0;
    int size = stream.GetSize();
    Reserve(size > 0 ? static_cast<uint>(size) : 0);
    TiXmlDocument document;
    bool loaded;
    {
        KeepWhiteSpace keep;
        loaded = document.LoadFile(stream, XML_ENCODING_UNKNOWN);
    }
    if (!loaded)
        return 0;
    const TiXmlElement* project = document.FirstChildElement("Project");
    if (project) {
        CStr name = project->Attribute("name", "");
        int root = AddContainer("root", -1);
        Loader loader{this, language};
        loader.refused = root < 0 || !m_Project.Assign(name.cstr(), name.Length());
        for (const TiXmlElement* p = project->FirstChildElement("Package"); p && !loader.refused;
             p = p->NextSiblingElement("Package"))
            loader.ReadContainer(p, root);
        if (loader.refused) {
            Clear();
            m_Project.Empty();
            return 0;
        }
    }
    return GetNumStrings();
}

// ---------------------------------------------------------------------------
// The compact table: keys and texts in one byte store.

namespace {

class CompactStringTable : public StringTableImpl {
public:
    struct Record {
        uint key;  // offset in the store
        uint text; // offset in the store, 2-aligned
        Array<PropertyValue> values;
        QLR_RELOCATABLE
    };

    CompactStringTable() : m_Store(1024) {}
    ~CompactStringTable() override { Clear(); }

    int AddString(int, const char*, const wchar*, const wchar*) override { return -1; }
    int GetNumStrings() override { return static_cast<int>(m_Strings.Count()); }
    void GetString(int index, CStr* key, const wchar** text) override
    {
        if (!ValidString(index)) {
            if (key)
                *key = CStr();
            if (text)
                *text = nullptr;
            return;
        }
        if (key)
            *key = CStr(StringKey(index));
        if (text)
            *text = StringText(index);
    }
    bool ModifyText(int, const wchar*) override { return false; }
    bool ModifyTextByKey(const char*, const wchar*) override { return false; }

    int InsertString(const char* key, const wchar* text, const wchar*) override
    {
        if (!key)
            return -1;
        int found = FindString(key);
        if (found >= 0)
            return found;
        if (m_Strings.Count() >= static_cast<uint>(MAX_STRINGS))
            return -1;
        if (!text)
            text = kEmptyWide;
        uint keyLength = qlr::strlen(key);
        uint textLength = estrlen(text);
        uint start = m_Store.GetSize();
        uint pad = (start + keyLength + 1) & 1;
        uint total = keyLength + 1 + pad + (textLength + 1) * 2;
        m_Store.Seek(start);
        uchar* bytes = m_Store.Append(total);
        if (!bytes)
            return -1;
        for (uint i = 0; i < keyLength; ++i)
            bytes[i] = static_cast<uchar>(FoldAscii(key[i]));
        bytes[keyLength] = 0;
        if (pad)
            bytes[keyLength + 1] = 0;
        std::memcpy(bytes + keyLength + 1 + pad, text, (textLength + 1) * 2);
        m_Store.Seek(start + total);

        Record record;
        record.key = start;
        record.text = start + keyLength + 1 + pad;
        int index = m_Strings.Insert(record);
        if (index < 0)
            return -1;
        if (!LinkString(index, KeyHash(key))) {
            m_Strings.RemoveAt(static_cast<uint>(index));
            return -1;
        }
        return index;
    }

    void Reserve(uint bytes) override { m_Store.Reallocate(bytes); }

protected:
    const char* StringKey(int index) override
    {
        return reinterpret_cast<const char*>(m_Store.GetData() + m_Strings[static_cast<uint>(index)].key);
    }
    const wchar* StringText(int index) override
    {
        return reinterpret_cast<const wchar*>(m_Store.GetData() + m_Strings[static_cast<uint>(index)].text);
    }
    Array<PropertyValue>* StringValues(int index) override { return &m_Strings[static_cast<uint>(index)].values; }
    void ClearStrings() override
    {
        m_Strings.Clear();
        m_Strings.SetCapacity(0);
        m_Store.Reallocate(1024);
    }

private:
    Array<Record> m_Strings;
    MemoryBuffer m_Store;
};

// ---------------------------------------------------------------------------
// The editable table: owning strings per record, and saving.

class EditableStringTable : public StringTableImpl {
public:
    struct Record {
        String key; // lower-cased
        WString text;
        WString comment;
        Array<PropertyValue> values;
        QLR_RELOCATABLE
    };

    ~EditableStringTable() override { Clear(); }

    int AddString(int container, const char* key, const wchar* text, const wchar* comment) override
    {
        // Room in the container's list first: once the string is in, its
        // place in the list must not be refused.
        if (ValidContainer(container)) {
            Array<int>& list = m_Containers[static_cast<uint>(container)]->strings;
            if (list.Count() == list.Capacity() && !list.SetCapacity(2 * list.Capacity() + 1))
                return -1;
        }
        int index = InsertString(key, text, comment);
        if (index >= 0)
            AddStringToContainer(container, index);
        return index;
    }
    int GetNumStrings() override { return static_cast<int>(m_Strings.Count()); }
    void GetString(int index, CStr* key, const wchar** text) override
    {
        if (!ValidString(index)) {
            if (key)
                *key = CStr();
            if (text)
                *text = nullptr;
            return;
        }
        if (key)
            *key = m_Strings[static_cast<uint>(index)].key.ToCStr();
        if (text)
            *text = m_Strings[static_cast<uint>(index)].text.cstr();
    }
    const wchar* GetStringComment(int index) override
    {
        return ValidString(index) ? m_Strings[static_cast<uint>(index)].comment.cstr() : nullptr;
    }
    bool ModifyComment(int index, const wchar* comment) override
    {
        if (!ValidString(index))
            return false;
        if (!comment)
            comment = kEmptyWide;
        return m_Strings[static_cast<uint>(index)].comment.Assign(comment, estrlen(comment)); // false when refused
    }
    bool ModifyText(int index, const wchar* text) override
    {
        if (!ValidString(index))
            return false;
        if (!text)
            text = kEmptyWide;
        return m_Strings[static_cast<uint>(index)].text.Assign(text, estrlen(text)); // false when refused
    }
    bool ModifyTextByKey(const char* key, const wchar* text) override { return ModifyText(FindString(key), text); }

    int InsertString(const char* key, const wchar* text, const wchar* comment) override
    {
        if (!key)
            return -1;
        int found = FindString(key);
        if (found >= 0)
            return found;
        if (m_Strings.Count() >= static_cast<uint>(MAX_STRINGS))
            return -1;
        int index = m_Strings.Insert(Record());
        if (index < 0)
            return -1;
        Record& r = m_Strings[static_cast<uint>(index)];
        if (!text)
            text = kEmptyWide;
        if (!comment)
            comment = kEmptyWide;
        if (!r.key.Assign(key, qlr::strlen(key)) || !r.text.Assign(text, estrlen(text)) ||
            !r.comment.Assign(comment, estrlen(comment))) {
            m_Strings.RemoveAt(static_cast<uint>(index));
            return -1; // refused: the table stays as it was
        }
        r.key.ToLower();
        if (!LinkString(index, KeyHash(key))) {
            m_Strings.RemoveAt(static_cast<uint>(index));
            return -1;
        }
        return index;
    }

    void Save(const char* fileName, const char* language) override;

protected:
    const char* StringKey(int index) override { return m_Strings[static_cast<uint>(index)].key.cstr(); }
    const wchar* StringText(int index) override { return m_Strings[static_cast<uint>(index)].text.cstr(); }
    Array<PropertyValue>* StringValues(int index) override { return &m_Strings[static_cast<uint>(index)].values; }
    void ClearStrings() override
    {
        m_Strings.Clear();
        m_Strings.SetCapacity(0);
    }

private:
    // False when memory was refused on the way.
    bool WriteContainer(int container, TiXmlElement* element, const char* language);
    bool WriteString(int index, TiXmlElement* element, const char* language);

    Array<Record> m_Strings;
};

TiXmlElement* FindChildByAttribute(TiXmlElement* parent, const char* tag, const char* attribute, const char* value)
{
    for (TiXmlElement* e = parent->FirstChildElement(tag); e; e = e->NextSiblingElement(tag)) {
        CStr v = e->Attribute(attribute, static_cast<const char*>(nullptr));
        if (!v.IsNull() && qlr_strcmpi(v.cstr(), value) == 0)
            return e;
    }
    return nullptr;
}

namespace {

// Whether a file of that name is there: an open refused for want of memory
// must not pass for a missing file, which Save would then replace.
bool FileIsThere(const char* name)
{
    if (FileSystem* fs = GetFileSystem())
        return fs->FileExists(name);
    return plat::GetFileAttributes(name) != plat::INVALID_FILE_ATTRIBUTES;
}

// A node whose text is exactly `value` (a refused text leaves another one).
bool Holds(const TiXmlNode* node, const char* value)
{
    return node && std::strcmp(node->Value(), value) == 0;
}

// A new element named `name` appended to parent; null when refused.
TiXmlElement* AppendElement(TiXmlNode* parent, const char* name)
{
    auto* element = new TiXmlElement(name);
    if (element && !Holds(element, name)) {
        delete element;
        element = nullptr;
    }
    return element ? parent->LinkEndChild(element)->ToElement() : nullptr;
}

// A new node of type T with that text appended to parent; null when refused.
template <class T> TiXmlNode* AppendNode(TiXmlNode* parent, const char* text)
{
    auto* node = new T(text);
    if (node && !Holds(node, text)) {
        delete node;
        node = nullptr;
    }
    return node ? parent->LinkEndChild(node) : nullptr;
}

} // namespace

bool EditableStringTable::WriteString(int index, TiXmlElement* element, const char* language)
{
    Record& r = m_Strings[static_cast<uint>(index)];
    TiXmlElement* key = FindChildByAttribute(element, "Key", "ID", r.key.cstr());
    TiXmlNode* text = nullptr;
    if (!key) {
        key = AppendElement(element, "Key");
        if (!key || key->SetAttribute("ID", r.key.cstr()).IsNull())
            return false;
        TiXmlNode* lang = AppendElement(key, language);
        text = lang ? AppendNode<TiXmlText>(lang, "") : nullptr;
    } else {
        TiXmlElement* lang = key->FirstChildElement(language);
        if (!lang)
            lang = AppendElement(key, language);
        if (!lang)
            return false;
        text = lang->FirstChild();
        if (!text || !text->ToText())
            text = AppendNode<TiXmlText>(lang, "");
    }
    if (!text)
        return false;
    String bytes;
    if (UTF8::ToUTF8(bytes, r.text.cstr()) < 0)
        return false;
    text->SetValue(bytes.cstr());
    if (!Holds(text, bytes.cstr()))
        return false;

    if (!r.comment.IsEmpty()) {
        if (UTF8::ToUTF8(bytes, r.comment.cstr()) < 0)
            return false;
        TiXmlNode* comment = nullptr;
        for (TiXmlNode* n = key->FirstChild(); n && !comment; n = n->NextSibling())
            if (n->ToComment())
                comment = n;
        if (comment)
            comment->SetValue(bytes.cstr());
        else
            comment = AppendNode<TiXmlComment>(key, bytes.cstr());
        if (!Holds(comment, bytes.cstr()))
            return false;
    }

    for (const PropertyValue& v : r.values) {
        BaseVariableDef* def = GetPropertyDef(v.property);
        if (!def || def->m_Type != DVT_STRING || !def->m_Name)
            continue;
        const String* value = static_cast<const String*>(v.value);
        if (value && !value->IsEmpty()) {
            if (key->SetAttribute(def->m_Name, value->cstr()).IsNull())
                return false;
        } else {
            key->RemoveAttribute(def->m_Name);
        }
    }
    return true;
}

bool EditableStringTable::WriteContainer(int container, TiXmlElement* element, const char* language)
{
    Container* c = m_Containers[static_cast<uint>(container)];
    for (int index : c->strings)
        if (ValidString(index) && !WriteString(index, element, language))
            return false;
    const char* tag = container == 0 ? "Package" : "Container";
    for (int child = c->firstChild; child >= 0; child = m_Containers[static_cast<uint>(child)]->nextSibling) {
        const char* name = m_Containers[static_cast<uint>(child)]->name.cstr();
        TiXmlElement* e = FindChildByAttribute(element, tag, "name", name);
        if (!e) {
            e = AppendElement(element, tag);
            if (!e || e->SetAttribute("name", name).IsNull())
                return false;
        }
        if (!WriteContainer(child, e, language))
            return false;
    }
    return true;
}

void EditableStringTable::Save(const char* fileName, const char* language)
{
    if (!fileName || !language || !*language)
        return;
    TiXmlDocument document;
    bool existed = false;
    {
        CFileInputStream in(fileName);
        if (!in.IsOpen() && FileIsThere(fileName)) {
            LogSeamF(4, "StringTable: %s cannot be opened, not saved", fileName);
            return;
        }
        // An empty file holds nothing to keep.
        if (in.IsOpen() && in.GetSize() > 0) {
            existed = true;
            // The other languages' texts are written back as they were
            // read: their white space must not be condensed.
            bool loaded;
            {
                KeepWhiteSpace keep;
                loaded = document.LoadFile(in, XML_ENCODING_UNKNOWN);
            }
            if (!loaded) {
                // Writing back only what parsed would lose the rest.
                LogSeamF(4, "StringTable: %s %s, not saved", fileName,
                         document.ErrorId() == TiXmlBase::XML_ERROR_OUT_OF_MEMORY ? "cannot be read (out of memory)"
                                                                                  : "does not parse");
                return;
            }
        }
    }
    // The whole file is made in memory first: a refusal on the way leaves
    // the file as it was rather than cut short or with texts missing.
    bool built = true;
    if (!existed) {
        auto* declaration = new TiXmlDeclaration("1.0", "UTF-8", "yes");
        built = declaration && std::strcmp(declaration->Standalone(), "yes") == 0;
        if (built)
            document.LinkEndChild(declaration);
        else
            delete declaration;
    }
    TiXmlElement* project = built ? document.FirstChildElement("Project") : nullptr;
    if (built && !project) {
        project = AppendElement(&document, "Project");
        built = project && !project->SetAttribute("name", m_Project.cstr()).IsNull();
    }
    if (built && m_Containers.Count())
        built = WriteContainer(0, project, language);
    MemoryBuffer bytes;
    CMemoryOutputStream memory(&bytes);
    if (!built || !document.SaveFile(memory)) {
        LogSeamF(4, "StringTable: out of memory, %s not saved", fileName);
        return;
    }
    CFileOutputStream out(fileName);
    if (out.IsOpen() && bytes.GetSize() > 0)
        out.Write(bytes.GetData(), static_cast<int>(bytes.GetSize()));
}

} // namespace

StringTable* CreateStringTable(bool compact)
{
    if (compact)
        return new CompactStringTable;
    return new EditableStringTable;
}

} // namespace qlr
