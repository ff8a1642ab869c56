// A whole XML file read into a flat table of its elements, without building
// a document tree: the readers of the start-up files walk elements and read
// attributes and texts, nothing more. The file's bytes, the names, values and
// texts, and the element and attribute records lie in two blocks.
//
// The table takes only plain files, which is what start-up files are:
// elements with quoted attribute values, texts and comments without
// references, no declaration, byte-order mark, CDATA or other markup, texts
// with white space condensed (the document's default). A file that is
// anything else, or that the document model would refuse, is declined, and
// the reader loads it as a TiXmlDocument instead; for every file it takes,
// the table answers what the document would: the same elements in the same
// order, the same attribute values (a repeated name keeps its first place
// and takes the last value), and the same first texts.
#pragma once
#include "common/qlr_memory.h"
#include "qlr_api.h"

namespace qlr {

class QLR_API XmlElementTable {
public:
    QLR_MEMORY_OPERATORS

    struct Attribute {
        const char* name;
        const char* value;
    };

    // The navigation of TiXmlElement, over elements only.
    struct QLR_API Element {
        const char* name;
        // The text of the element's first child when that child is a text
        // (what TiXmlElement::FirstChild()->ToText() holds), else null.
        const char* text;
        const XmlElementTable::Attribute* attributes;
        uint attributeCount;
        const Element* firstChild;
        const Element* next;

        const char* Value() const { return name; }
        // The value of the attribute, null when there is none.
        const char* Attribute(const char* attributeName) const;
        const Element* FirstChildElement() const { return firstChild; }
        const Element* FirstChildElement(const char* value) const;
        const Element* NextSiblingElement() const { return next; }
        const Element* NextSiblingElement(const char* value) const;
    };

    // Elements nest at most this deep in a table; deeper files are declined.
    static constexpr uint MAX_DEPTH = 64;

    XmlElementTable() = default;
    ~XmlElementTable();
    XmlElementTable(const XmlElementTable&) = delete;
    XmlElementTable& operator=(const XmlElementTable&) = delete;

    // Reads the file as TiXmlDocument::LoadFile does; false (the table
    // empty) when it cannot be opened or read, or is declined.
    bool LoadFile(const char* path);
    // The same over a zero-terminated text (which is copied).
    bool Parse(const char* text);

    // The document's first element; null while the table is empty.
    const Element* Root() const { return m_pRoot; }

private:
    void Free();
    // Builds the table over m_pText (zero-terminated, `size` bytes at most);
    // false when declined.
    bool Build(uint size);

    char* m_pText = nullptr; // the file's bytes, then the names and texts
    void* m_pRecords = nullptr;
    const Element* m_pRoot = nullptr;
};

} // namespace qlr
