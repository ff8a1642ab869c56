// The XML document model: a tree of documents, elements, texts, comments,
// declarations and unknown nodes, with attributes on elements. Parses from
// text or any input stream, prints to any output stream, and answers dotted
// attribute paths. Nodes and attributes come from the small-block allocator,
// except those a document's parser makes, which lie in the document's own
// blocks.
#pragma once
#include <new>

#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "core/qlr_settingselement.h"

namespace qlr {

class CInputStream;
class COutputStream;
class StaticBuffer;
class VFile;

class TiXmlDocument;
class TiXmlElement;
class TiXmlComment;
class TiXmlUnknown;
class TiXmlAttribute;
class TiXmlText;
class TiXmlDeclaration;
struct TiXmlParsingData;

enum TiXmlEncoding { XML_ENCODING_UNKNOWN = 0, XML_ENCODING_UTF8 = 1, XML_ENCODING_LEGACY = 2 };

// Results of the attribute queries.
enum { XML_SUCCESS = 0, XML_NO_ATTRIBUTE = 1, XML_WRONG_TYPE = 2 };

// A zero-based position in the text; -1 while unknown.
struct TiXmlCursor {
    int row = -1;
    int col = -1;
    void Clear() { row = col = -1; }
};

class QLR_API TiXmlBase {
    friend class TiXmlDocument;

public:
    QLR_SMALLBLOCK_OPERATORS
    // Runs the destructor, then gives the memory back to its allocator;
    // a node or attribute in a document's blocks leaves it to them.
    static void operator delete(TiXmlBase* object, std::destroying_delete_t) noexcept;

    enum {
        XML_NO_ERROR = 0,
        XML_ERROR,
        XML_ERROR_OPENING_FILE,
        XML_ERROR_OUT_OF_MEMORY,
        XML_ERROR_PARSING_ELEMENT,
        XML_ERROR_FAILED_TO_READ_ELEMENT_NAME,
        XML_ERROR_READING_ELEMENT_VALUE,
        XML_ERROR_READING_ATTRIBUTES,
        XML_ERROR_PARSING_EMPTY,
        XML_ERROR_READING_END_TAG,
        XML_ERROR_PARSING_UNKNOWN,
        XML_ERROR_PARSING_COMMENT,
        XML_ERROR_PARSING_DECLARATION,
        XML_ERROR_DOCUMENT_EMPTY,
        XML_ERROR_EMBEDDED_NULL,
        XML_ERROR_PARSING_CDATA,
        XML_ERROR_STRING_COUNT
    };

    // Elements nest at most this deep in parsed text; deeper ones are an
    // error (parsing and printing recurse once per level).
    static constexpr int MAX_PARSE_DEPTH = 256;

    TiXmlBase() = default;
    // A copy is never in a document's blocks, whatever its source.
    TiXmlBase(const TiXmlBase& other) : m_Location(other.m_Location), m_pUserData(other.m_pUserData) {}
    TiXmlBase& operator=(const TiXmlBase& other)
    {
        m_Location = other.m_Location;
        m_pUserData = other.m_pUserData;
        return *this;
    }
    virtual ~TiXmlBase() = default;

    virtual void Print(COutputStream& stream, int depth) const = 0;
    virtual const char* Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                              TiXmlEncoding encoding) = 0;

    // One-based; 0 while unknown.
    int Row() const { return m_Location.row + 1; }
    int Column() const { return m_Location.col + 1; }

    void SetUserData(void* user) { m_pUserData = user; }
    void* GetUserData() const { return m_pUserData; }

    // Runs of white space in texts become one space (on by default).
    static void SetCondenseWhiteSpace(bool condense);
    static bool IsWhiteSpaceCondensed();

    // Appends text to out with the markup characters escaped ("&" stays only
    // where it starts a complete hexadecimal reference); false, with out
    // unchanged, when out cannot grow.
    static bool PutString(const String& text, String* out);

    static const char* const errorString[XML_ERROR_STRING_COUNT + 1];

protected:
    TiXmlCursor m_Location;
    void* m_pUserData = nullptr;

private:
    // Made by a document's parser in the document's blocks (see
    // TiXmlDocument::MakeKept).
    bool m_bKept = false;
};

class QLR_API TiXmlNode : public TiXmlBase {
    friend class TiXmlDocument;
    friend class TiXmlElement;

public:
    enum NodeType {
        XMLNODE_DOCUMENT = 0,
        XMLNODE_ELEMENT,
        XMLNODE_COMMENT,
        XMLNODE_UNKNOWN,
        XMLNODE_TEXT,
        XMLNODE_DECLARATION,
        XMLNODE_TYPECOUNT
    };

    ~TiXmlNode() override;

    const char* Value() const { return m_Value.cstr(); }
    const String& ValueTStr() const { return m_Value; }
    // A null value empties it.
    virtual void SetValue(const char* value) { m_Value = value; }

    int Type() const { return m_Type; }
    TiXmlNode* Parent() { return m_pParent; }
    const TiXmlNode* Parent() const { return m_pParent; }
    bool NoChildren() const { return !m_pFirstChild; }
    TiXmlDocument* GetDocument();
    const TiXmlDocument* GetDocument() const;

    TiXmlNode* FirstChild() { return m_pFirstChild; }
    const TiXmlNode* FirstChild() const { return m_pFirstChild; }
    TiXmlNode* FirstChild(const char* value);
    const TiXmlNode* FirstChild(const char* value) const;
    TiXmlNode* LastChild() { return m_pLastChild; }
    const TiXmlNode* LastChild() const { return m_pLastChild; }
    TiXmlNode* LastChild(const char* value);
    const TiXmlNode* LastChild(const char* value) const;
    TiXmlNode* PreviousSibling() { return m_pPrev; }
    const TiXmlNode* PreviousSibling() const { return m_pPrev; }
    TiXmlNode* PreviousSibling(const char* value);
    const TiXmlNode* PreviousSibling(const char* value) const;
    TiXmlNode* NextSibling() { return m_pNext; }
    const TiXmlNode* NextSibling() const { return m_pNext; }
    TiXmlNode* NextSibling(const char* value);
    const TiXmlNode* NextSibling(const char* value) const;

    TiXmlNode* IterateChildren(const TiXmlNode* previous);
    const TiXmlNode* IterateChildren(const TiXmlNode* previous) const;
    TiXmlNode* IterateChildren(const char* value, const TiXmlNode* previous);
    const TiXmlNode* IterateChildren(const char* value, const TiXmlNode* previous) const;

    TiXmlElement* FirstChildElement();
    const TiXmlElement* FirstChildElement() const;
    TiXmlElement* FirstChildElement(const char* value);
    const TiXmlElement* FirstChildElement(const char* value) const;
    TiXmlElement* NextSiblingElement();
    const TiXmlElement* NextSiblingElement() const;
    TiXmlElement* NextSiblingElement(const char* value);
    const TiXmlElement* NextSiblingElement(const char* value) const;

    // Takes ownership of node and appends it; answers it.
    TiXmlNode* LinkEndChild(TiXmlNode* node);
    // These insert a copy and answer it; null when the reference is not a
    // child of this node or the copy fails.
    TiXmlNode* InsertEndChild(const TiXmlNode& node);
    TiXmlNode* InsertBeforeChild(TiXmlNode* before, const TiXmlNode& node);
    TiXmlNode* InsertAfterChild(TiXmlNode* after, const TiXmlNode& node);
    TiXmlNode* ReplaceChild(TiXmlNode* old, const TiXmlNode& node);
    bool RemoveChild(TiXmlNode* node);
    void Clear();

    // The first child element with that tag, appended when there is none.
    TiXmlElement* FindOrCreateChildElement(const char* name);

    virtual TiXmlDocument* ToDocument() { return nullptr; }
    virtual const TiXmlDocument* ToDocument() const { return nullptr; }
    virtual TiXmlElement* ToElement() { return nullptr; }
    virtual const TiXmlElement* ToElement() const { return nullptr; }
    virtual TiXmlComment* ToComment() { return nullptr; }
    virtual const TiXmlComment* ToComment() const { return nullptr; }
    virtual TiXmlUnknown* ToUnknown() { return nullptr; }
    virtual const TiXmlUnknown* ToUnknown() const { return nullptr; }
    virtual TiXmlText* ToText() { return nullptr; }
    virtual const TiXmlText* ToText() const { return nullptr; }
    virtual TiXmlDeclaration* ToDeclaration() { return nullptr; }
    virtual const TiXmlDeclaration* ToDeclaration() const { return nullptr; }

    // A deep copy; null when memory runs out.
    virtual TiXmlNode* Clone() const = 0;

protected:
    explicit TiXmlNode(NodeType type) : m_Type(type) {}
    void CopyTo(TiXmlNode* target) const;
    // The node that starts at p (its parent set to this), or null; made in
    // the document's blocks when there is a document.
    TiXmlNode* Identify(TiXmlDocument* document, const char* p, TiXmlEncoding encoding);

    NodeType m_Type;
    TiXmlNode* m_pParent = nullptr;
    TiXmlNode* m_pFirstChild = nullptr;
    TiXmlNode* m_pLastChild = nullptr;
    String m_Value;
    TiXmlNode* m_pPrev = nullptr;
    TiXmlNode* m_pNext = nullptr;

private:
    TiXmlNode(const TiXmlNode&) = delete;
    TiXmlNode& operator=(const TiXmlNode&) = delete;
};

class QLR_API TiXmlAttribute : public TiXmlBase {
    friend class TiXmlAttributeSet;
    friend class TiXmlElement;

public:
    TiXmlAttribute() = default;
    TiXmlAttribute(const char* name, const char* value) : m_Name(name), m_Value(value) {}

    const char* Name() const { return m_Name.cstr(); }
    const char* Value() const { return m_Value.cstr(); }
    const String& NameTStr() const { return m_Name; }
    const String& ValueStr() const { return m_Value; }
    int IntValue() const;
    double DoubleValue() const;
    int QueryIntValue(int* value) const;
    int QueryDoubleValue(double* value) const;

    void SetName(const char* name) { m_Name = name; }
    // A null value empties it.
    void SetValue(const char* value) { m_Value = value; }
    void SetIntValue(int value);
    void SetDoubleValue(double value);
    void SetDocument(TiXmlDocument* document) { m_pDocument = document; }

    // Null at either end of the set.
    TiXmlAttribute* Next();
    const TiXmlAttribute* Next() const;
    TiXmlAttribute* Previous();
    const TiXmlAttribute* Previous() const;

    bool operator==(const TiXmlAttribute& other) const;
    bool operator<(const TiXmlAttribute& other) const;
    bool operator>(const TiXmlAttribute& other) const;

    void Print(COutputStream& stream, int depth) const override;
    const char* Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                      TiXmlEncoding encoding) override;

private:
    TiXmlAttribute(const TiXmlAttribute&) = delete;
    TiXmlAttribute& operator=(const TiXmlAttribute&) = delete;

    TiXmlDocument* m_pDocument = nullptr;
    String m_Name;
    String m_Value;
    TiXmlAttribute* m_pPrev = nullptr;
    TiXmlAttribute* m_pNext = nullptr;
};

// The attributes of an element: a circular list through one sentinel, in
// insertion order.
class QLR_API TiXmlAttributeSet {
public:
    TiXmlAttributeSet();
    ~TiXmlAttributeSet();

    void Add(TiXmlAttribute* attribute);
    void Remove(TiXmlAttribute* attribute);
    void Clear();

    TiXmlAttribute* First() { return m_Sentinel.m_pNext == &m_Sentinel ? nullptr : m_Sentinel.m_pNext; }
    const TiXmlAttribute* First() const { return m_Sentinel.m_pNext == &m_Sentinel ? nullptr : m_Sentinel.m_pNext; }
    TiXmlAttribute* Last() { return m_Sentinel.m_pPrev == &m_Sentinel ? nullptr : m_Sentinel.m_pPrev; }
    const TiXmlAttribute* Last() const { return m_Sentinel.m_pPrev == &m_Sentinel ? nullptr : m_Sentinel.m_pPrev; }
    TiXmlAttribute* Find(const char* name) const;

private:
    TiXmlAttributeSet(const TiXmlAttributeSet&) = delete;
    TiXmlAttributeSet& operator=(const TiXmlAttributeSet&) = delete;

    TiXmlAttribute m_Sentinel;
};

class QLR_API TiXmlElement : public TiXmlNode, public SettingsElement {
public:
    // The element a module was handed as its settings (null for null).
    static TiXmlElement* From(SettingsElement* settings) { return static_cast<TiXmlElement*>(settings); }
    static const TiXmlElement* From(const SettingsElement* settings)
    {
        return static_cast<const TiXmlElement*>(settings);
    }

    explicit TiXmlElement(const char* value);
    TiXmlElement(const TiXmlElement& other);
    TiXmlElement& operator=(const TiXmlElement& other);
    ~TiXmlElement() override;

    // The value, or the default when there is no such attribute.
    CStr Attribute(const char* name, const char* defaultValue) const;
    // The value or a null handle; *value receives it converted (0 when
    // the attribute is missing).
    CStr Attribute(const char* name, int* value) const;
    CStr Attribute(const char* name, double* value) const;
    int QueryIntAttribute(const char* name, int* value) const;
    int QueryDoubleAttribute(const char* name, double* value) const;
    int QueryFloatAttribute(const char* name, float* value) const;

    // Sets or appends; answers the stored value (null when out of memory).
    CStr SetAttribute(const char* name, const char* value);
    CStr SetAttribute(const char* name, int value);
    CStr SetDoubleAttribute(const char* name, double value);
    CStr SetAttribute(const TiXmlAttribute& attribute);
    // Takes ownership; no check for duplicates.
    void AddAttribute(TiXmlAttribute* attribute);
    void RemoveAttribute(const char* name);
    // The existing value, else the default stored as a new attribute.
    CStr FindOrCreateAttribute(const char* name, const char* defaultValue);

    TiXmlAttribute* FirstAttribute() { return m_Attributes.First(); }
    const TiXmlAttribute* FirstAttribute() const { return m_Attributes.First(); }
    TiXmlAttribute* LastAttribute() { return m_Attributes.Last(); }
    const TiXmlAttribute* LastAttribute() const { return m_Attributes.Last(); }
    TiXmlAttributeSet& AttributeSet() { return m_Attributes; }

    // The first child's text when that child is a text node.
    const char* GetText() const;

    // A null name is not accepted.
    void SetValue(const char* value) override;

    TiXmlElement* ToElement() override { return this; }
    const TiXmlElement* ToElement() const override { return this; }
    TiXmlNode* Clone() const override;
    void Print(COutputStream& stream, int depth) const override;
    const char* Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                      TiXmlEncoding encoding) override;

private:
    void CopyTo(TiXmlElement* target) const;
    void ClearThis();
    const char* ReadValue(TiXmlDocument* document, const char* p, TiXmlParsingData* data, TiXmlEncoding encoding);

    TiXmlAttributeSet m_Attributes;
};

class QLR_API TiXmlText : public TiXmlNode {
public:
    explicit TiXmlText(const char* value) : TiXmlNode(XMLNODE_TEXT) { SetValue(value); }
    TiXmlText(const TiXmlText& other);
    TiXmlText& operator=(const TiXmlText& other);

    bool CDATA() const { return m_bCData; }
    void SetCDATA(bool cdata) { m_bCData = cdata; }
    // Only white space, or nothing.
    bool Blank() const;

    TiXmlText* ToText() override { return this; }
    const TiXmlText* ToText() const override { return this; }
    TiXmlNode* Clone() const override;
    void Print(COutputStream& stream, int depth) const override;
    const char* Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                      TiXmlEncoding encoding) override;

private:
    bool m_bCData = false;
};

class QLR_API TiXmlComment : public TiXmlNode {
public:
    TiXmlComment() : TiXmlNode(XMLNODE_COMMENT) {}
    explicit TiXmlComment(const char* value) : TiXmlNode(XMLNODE_COMMENT) { SetValue(value); }
    TiXmlComment(const TiXmlComment& other);
    TiXmlComment& operator=(const TiXmlComment& other);

    TiXmlComment* ToComment() override { return this; }
    const TiXmlComment* ToComment() const override { return this; }
    TiXmlNode* Clone() const override;
    void Print(COutputStream& stream, int depth) const override;
    const char* Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                      TiXmlEncoding encoding) override;
};

class QLR_API TiXmlUnknown : public TiXmlNode {
public:
    TiXmlUnknown() : TiXmlNode(XMLNODE_UNKNOWN) {}
    TiXmlUnknown(const TiXmlUnknown& other);
    TiXmlUnknown& operator=(const TiXmlUnknown& other);

    TiXmlUnknown* ToUnknown() override { return this; }
    const TiXmlUnknown* ToUnknown() const override { return this; }
    TiXmlNode* Clone() const override;
    void Print(COutputStream& stream, int depth) const override;
    const char* Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                      TiXmlEncoding encoding) override;
};

class QLR_API TiXmlDeclaration : public TiXmlNode {
public:
    TiXmlDeclaration() : TiXmlNode(XMLNODE_DECLARATION) {}
    // A null argument stores an empty string.
    TiXmlDeclaration(const char* version, const char* encoding, const char* standalone);
    TiXmlDeclaration(const TiXmlDeclaration& other);
    TiXmlDeclaration& operator=(const TiXmlDeclaration& other);

    const char* Version() const { return m_Version.cstr(); }
    const char* Encoding() const { return m_Encoding.cstr(); }
    const char* Standalone() const { return m_Standalone.cstr(); }

    TiXmlDeclaration* ToDeclaration() override { return this; }
    const TiXmlDeclaration* ToDeclaration() const override { return this; }
    TiXmlNode* Clone() const override;
    void Print(COutputStream& stream, int depth) const override;
    const char* Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                      TiXmlEncoding encoding) override;

private:
    String m_Version;
    String m_Encoding;
    String m_Standalone;
};

class QLR_API TiXmlDocument : public TiXmlNode {
public:
    TiXmlDocument();
    // The name is kept as the value and used as the file name.
    explicit TiXmlDocument(const char* name);
    TiXmlDocument(const TiXmlDocument& other);
    TiXmlDocument& operator=(const TiXmlDocument& other);
    ~TiXmlDocument() override;

    bool LoadFile(TiXmlEncoding encoding = XML_ENCODING_UNKNOWN);
    bool LoadFile(const char* name, TiXmlEncoding encoding = XML_ENCODING_UNKNOWN);
    // Leaves the file open.
    bool LoadFile(VFile* file, TiXmlEncoding encoding = XML_ENCODING_UNKNOWN);
    bool LoadFile(CInputStream& stream, TiXmlEncoding encoding = XML_ENCODING_UNKNOWN);
    bool SaveFile() const;
    bool SaveFile(const char* name) const;
    bool SaveFile(COutputStream& stream) const;

    // Parses a zero-terminated text, appending to what the document holds;
    // answers the position after the last node, or null.
    const char* Parse(const char* text, TiXmlParsingData* data = nullptr,
                      TiXmlEncoding encoding = XML_ENCODING_UNKNOWN);
    const char* Parse(TiXmlDocument* document, const char* p, TiXmlParsingData* data,
                      TiXmlEncoding encoding) override;

    TiXmlElement* RootElement() { return FirstChildElement(); }
    const TiXmlElement* RootElement() const { return FirstChildElement(); }

    bool Error() const { return m_bError; }
    int ErrorId() const { return m_iErrorId; }
    // The recorded description; the error's own text when storing it was
    // refused.
    const char* ErrorDesc() const
    {
        return m_bError && m_ErrorDesc.IsEmpty() ? errorString[m_iErrorId] : m_ErrorDesc.cstr();
    }
    // One-based; 0 while unknown.
    int ErrorRow() const { return m_ErrorLocation.row + 1; }
    int ErrorCol() const { return m_ErrorLocation.col + 1; }
    void ClearError();
    void SetTabSize(int size) { m_iTabSize = size; }
    int TabSize() const { return m_iTabSize; }
    void SaveBOM() { m_bUseBOM = true; }
    bool HasBOM() const { return m_bUseBOM; }
    // Records the first error; does nothing while one is recorded.
    void SetError(int id, const char* position, TiXmlParsingData* data, TiXmlEncoding encoding);

    // For the parser: sets s to n characters of text kept in the document's
    // own blocks (see below); false when no block could be had.
    bool KeepText(String& s, const char* text, uint n);
    // For the parser: a new node or attribute in the document's own blocks,
    // or null when no block could be had. Deleting it runs its destructor;
    // its memory goes with the blocks.
    template <class T, class... Args> T* MakeKept(Args... args)
    {
        void* where = KeepBytes(sizeof(T));
        if (!where)
            return nullptr;
        T* made = new (where) T(args...);
        made->m_bKept = true;
        return made;
    }

    static void SetStaticBuffer(StaticBuffer* pool) { staticBuffer = pool; }
    // Interns the tag in the pool and remembers it; answers the interned
    // text (null without a pool).
    const char* RegisterTag(const char* tag);
    bool IsTagRegistered(const char* tag) const;

    // The attribute at a dotted path below the root element ("video.width"
    // is the attribute width of the root's child video), or null.
    TiXmlBase* Find(const char* path, int flag = 0);
    const char* AttributeValue(const char* path);

    TiXmlDocument* ToDocument() override { return this; }
    const TiXmlDocument* ToDocument() const override { return this; }
    TiXmlNode* Clone() const override;
    void Print(COutputStream& stream, int depth = 0) const override;

    static StaticBuffer* staticBuffer;

private:
    void CopyTo(TiXmlDocument* target) const;
    void FreeBlocks();
    // n bytes (8-aligned) in the document's blocks; null when no block could
    // be had.
    void* KeepBytes(uint64 n);

    // The nodes and attributes the document parses, and their names and
    // values, lie side by side in blocks the document owns, not in a block
    // each (BaseString::SetFixedRep): parsing a file takes a few blocks, not
    // one per node and text, and freeing its nodes frees no memory. A text
    // set later gets a block of its own, and so does a node added later. The
    // blocks go when the document does, or when it loads a file, after the
    // nodes; a parsed node or attribute never outlives its document.
    struct KeptBlock;
    KeptBlock* m_pBlocks = nullptr;
    HashMap<CStr, const char*> m_RegisteredTags;
    bool m_bError = false;
    int m_iErrorId = 0;
    String m_ErrorDesc;
    int m_iTabSize = 4;
    TiXmlCursor m_ErrorLocation;
    bool m_bUseBOM = false;
};

// Null-safe navigation: every step on a missing node gives a null handle.
class QLR_API TiXmlHandle {
public:
    QLR_MEMORY_OPERATORS

    TiXmlHandle(TiXmlNode* node) : m_pNode(node) {}
    TiXmlHandle(const TiXmlHandle&) = default;
    TiXmlHandle& operator=(const TiXmlHandle&) = default;

    TiXmlHandle FirstChild() const;
    TiXmlHandle FirstChild(const char* value) const;
    TiXmlHandle FirstChildElement() const;
    TiXmlHandle FirstChildElement(const char* value) const;
    // Counting from 0: all children, or only elements.
    TiXmlHandle Child(int index) const;
    TiXmlHandle Child(const char* value, int index) const;
    TiXmlHandle ChildElement(int index) const;
    TiXmlHandle ChildElement(const char* value, int index) const;

    TiXmlNode* Node() const { return m_pNode; }
    TiXmlElement* Element() const { return m_pNode ? m_pNode->ToElement() : nullptr; }
    TiXmlText* Text() const { return m_pNode ? m_pNode->ToText() : nullptr; }
    TiXmlUnknown* Unknown() const { return m_pNode ? m_pNode->ToUnknown() : nullptr; }

private:
    TiXmlNode* m_pNode;
};

// Cursor bookkeeping while parsing: the position up to which the cursor is
// valid, and the tab size.
struct QLR_API TiXmlParsingData {
    TiXmlParsingData(const char* start, int tabSize, int row, int col)
        : stamp(start), tabsize(tabSize), first(start)
    {
        cursor.row = row;
        cursor.col = col;
    }
    // Moves the cursor from the stamp up to now.
    void Stamp(const char* now, TiXmlEncoding encoding);
    const TiXmlCursor& Cursor() const { return cursor; }

    TiXmlCursor cursor;
    const char* stamp;
    int tabsize;
    const char* first; // the text's first byte: what lies before it is not read
};

// An owning string used as an output buffer.
class QLR_API TiXmlOutStream : public String {
public:
    TiXmlOutStream& operator<<(const char* text)
    {
        *this += text;
        return *this;
    }
    TiXmlOutStream& operator<<(const String& text)
    {
        Append(text.cstr(), text.Length());
        return *this;
    }
};

} // namespace qlr
