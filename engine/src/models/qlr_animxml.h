// What the readers of the animation system's files take from an element,
// whether it comes from a document tree or from an element table: an
// attribute's text (null when absent) and the element's first text (null
// when its first child is no text). The readers are written once over both.
#pragma once
#include "files/qlr_xml.h"
#include "files/qlr_xmlelementtable.h"

namespace qlr {

inline CStr AnimXmlAttribute(const TiXmlElement* element, const char* name)
{
    return element->Attribute(name, static_cast<const char*>(nullptr));
}

inline CStr AnimXmlAttribute(const XmlElementTable::Element* element, const char* name)
{
    return CStr(element->Attribute(name));
}

inline const char* AnimXmlText(const TiXmlElement* element)
{
    const TiXmlNode* first = element->FirstChild();
    const TiXmlText* text = first ? first->ToText() : nullptr;
    return text ? text->Value() : nullptr;
}

inline const char* AnimXmlText(const XmlElementTable::Element* element)
{
    return element->text;
}

} // namespace qlr
