// Localised texts: every text has a key, a text in one language, optionally
// a comment and typed properties (a sound shader, a lip-sync file...). Keys
// are grouped in a tree of containers (packages and their sub-containers).
// Tables are read from and written to an XML file that keeps all languages
// of a key side by side.
//
// Strings form a balanced binary search tree ordered by the key's hash (as a
// signed value) and then by the key without case; links are 16-bit, so a
// table holds at most 65,535 strings.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "common/qlr_variabledef.h"

namespace qlr {

class QLR_API StringTable : public RefCountObject {
public:
    static constexpr int MAX_STRINGS = 65535;
    static constexpr ushort NO_LINK = 0xFFFF;

    virtual void GetContainerName(CStr* out, int container) = 0;
    virtual int GetContainerNextSibling(int container) = 0;
    virtual int GetContainerFirstChild(int container) = 0;
    virtual int GetContainerParent(int container) = 0;
    virtual int GetContainerNumStrings(int container) = 0;
    virtual void GetContainerStringKey(CStr* out, int container, int position) = 0;
    virtual const wchar* GetContainerStringText(int container, int position) = 0;

    virtual int AddContainer(const char* name, int parent) = 0;
    virtual int AddString(int container, const char* key, const wchar* text, const wchar* comment) = 0;

    virtual int GetNumStrings() = 0;
    virtual void GetString(int index, CStr* key, const wchar** text) = 0;
    virtual const wchar* GetStringComment(int) { return nullptr; }
    virtual bool ModifyComment(int, const wchar*) { return false; }
    virtual bool ModifyText(int index, const wchar* text) = 0;
    virtual bool ModifyTextByKey(const char* key, const wchar* text) = 0;
    virtual const wchar* GetText(const char* key) = 0;
    virtual int FindString(const char* key) = 0;
    virtual int FindContainerOfString(int index) = 0;

    virtual const char* GetPropertyText(int index, int property) = 0;
    virtual void SetPropertyText(int index, int property, const char* text) = 0;
    virtual int FindProperty(const char* name) = 0;
    virtual int AddProperty(const BaseVariableDef& def) = 0;
    virtual int GetNumProperties() = 0;
    virtual BaseVariableDef* GetPropertyDef(const char* name) = 0;
    virtual BaseVariableDef* GetPropertyDef(int property) = 0;

    // Answers the number of strings read; 0 when the file cannot be opened
    // or does not parse.
    virtual int Load(const char* fileName, const char* language) = 0;
    virtual void Save(const char* fileName, const char* language) = 0;

    // The key hash: h * 37 + the lower-cased byte, over signed bytes.
    static uint KeyHash(const char* key);

protected:
    StringTable() = default;
    StringTable(const StringTable& other) : RefCountObject(other) {}
    StringTable& operator=(const StringTable& other)
    {
        RefCountObject::operator=(other);
        return *this;
    }
};

// The part that both tables share: containers, properties and the files.
class QLR_API StringTableImpl : public StringTable {
public:
    struct PropertyValue {
        int property;
        void* value; // owned by the table, by the property's type
    };

    StringTableImpl() = default;
    ~StringTableImpl() override;
    StringTableImpl(const StringTableImpl&) = delete;
    StringTableImpl& operator=(const StringTableImpl&) = delete;

    void GetContainerName(CStr* out, int container) override;
    int GetContainerNextSibling(int container) override;
    int GetContainerFirstChild(int container) override;
    int GetContainerParent(int container) override;
    int GetContainerNumStrings(int container) override;
    void GetContainerStringKey(CStr* out, int container, int position) override;
    const wchar* GetContainerStringText(int container, int position) override;
    int AddContainer(const char* name, int parent) override;

    const wchar* GetText(const char* key) override;
    int FindString(const char* key) override;
    int FindContainerOfString(int index) override;

    const char* GetPropertyText(int index, int property) override;
    void SetPropertyText(int index, int property, const char* text) override;
    int FindProperty(const char* name) override;
    int AddProperty(const BaseVariableDef& def) override;
    int GetNumProperties() override { return static_cast<int>(m_Properties.Count()); }
    BaseVariableDef* GetPropertyDef(const char* name) override;
    BaseVariableDef* GetPropertyDef(int property) override;

    int Load(const char* fileName, const char* language) override;
    void Save(const char*, const char*) override {}

    // The table takes ownership of value, which must come from the
    // small-block allocator (a BaseString for string properties). False
    // when the value could not be stored (it is released then).
    virtual bool SetPropertyValue(int index, int property, void* value);
    virtual void Clear();
    virtual void ClearAll();
    virtual int InsertString(const char* key, const wchar* text, const wchar* comment) = 0;
    virtual void Reserve(uint) {}
    // Appends a string index to a container's list; false when refused.
    bool AddStringToContainer(int container, int index);

    const char* GetProjectName() const { return m_Project.cstr(); }
    // The number of strings on the longest path from the root of the key
    // tree (0 for an empty table).
    int GetTreeHeight();

protected:
    // A container record: its name, first child, next sibling and parent
    // (-1 for none) and the indices of its strings in reading order.
    struct Container;

    // A string's place in the key tree, at the string's index: its key's
    // hash, its left and right child and the height of the subtree it roots
    // (1 for a leaf).
    struct KeyNode {
        uint hash = 0;
        ushort links[2] = {NO_LINK, NO_LINK};
        ushort height = 1;
    };

    // What the tree and the property code need of a string record.
    virtual const char* StringKey(int index) = 0;
    virtual const wchar* StringText(int index) = 0;
    virtual Array<PropertyValue>* StringValues(int index) = 0;
    virtual void ClearStrings() = 0;

    bool ValidString(int index) { return index >= 0 && index < GetNumStrings(); }
    bool ValidContainer(int c) const { return c >= 0 && static_cast<uint>(c) < m_Containers.Count(); }
    // Links the string just added (its index is the number of strings
    // before it) into the key tree, keeping the tree balanced; false when
    // its node was refused (the caller takes the string back).
    bool LinkString(int index, uint hash);
    void ReleaseValue(int property, void* value);
    void ReleaseValues(Array<PropertyValue>& values);
    void DeleteContainers();

    BaseString<CStrTraits> m_Project;
    Array<BaseVariableDef> m_Properties;
    HashMap<const char*, int> m_PropertyNames;
    Array<Container*> m_Containers;
    Array<KeyNode> m_Keys;   // by string index
    ushort m_Root = NO_LINK; // of the key tree

private:
    // Orders a key (with its hash) against a string of the tree.
    int CompareKey(uint hash, const char* key, int index);
    int Height(ushort node) const;
    void Update(ushort node);
    ushort Rotate(ushort node, int side);
    ushort Balance(ushort node);
};

// A new compact (read-only, one byte store) or editable table with the
// reference count 1; null when memory runs out.
QLR_API StringTable* CreateStringTable(bool compact);

} // namespace qlr
