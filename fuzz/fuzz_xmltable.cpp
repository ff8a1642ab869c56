// Reads arbitrary text both as an element table and as a document: a text
// the table takes, the document must take without an error, and both must
// give the same elements, attributes and first texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/qlr_xml.h"
#include "files/qlr_xmlelementtable.h"

using namespace qlr;

namespace {

bool SameText(const char* a, const char* b)
{
    return a == b || (a && b && std::strcmp(a, b) == 0);
}

bool SameElements(const TiXmlElement* tree, const XmlElementTable::Element* table)
{
    if (!SameText(tree->Value(), table->Value()))
        return false;
    const TiXmlNode* first = tree->FirstChild();
    if (!SameText(first && first->ToText() ? first->ToText()->Value() : nullptr, table->text))
        return false;
    uint n = 0;
    for (const TiXmlAttribute* a = tree->FirstAttribute(); a; a = a->Next(), ++n)
        if (n >= table->attributeCount || !SameText(a->Name(), table->attributes[n].name) ||
            !SameText(a->Value(), table->attributes[n].value))
            return false;
    if (n != table->attributeCount)
        return false;
    const TiXmlElement* t = tree->FirstChildElement();
    const XmlElementTable::Element* e = table->FirstChildElement();
    for (; t && e; t = t->NextSiblingElement(), e = e->NextSiblingElement())
        if (!SameElements(t, e))
            return false;
    return !t && !e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlElementTable table;
    if (!table.Parse(text.c_str()))
        return 0;
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error() || !document.RootElement() || !SameElements(document.RootElement(), table.Root()))
        __builtin_trap();
    return 0;
}
