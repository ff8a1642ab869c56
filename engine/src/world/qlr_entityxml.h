// The XML nodes and attributes that editable entity sources and entity data
// keep beside their keys live in an element of their own, made on first use.
#pragma once
#include "files/qlr_xml.h"

namespace qlr::entityxml {

inline TiXmlNode* FirstChildOf(TiXmlElement* element, const char* name)
{
    if (!element)
        return nullptr;
    return name ? element->FirstChild(name) : element->FirstChild();
}

inline TiXmlNode* AddCloneTo(TiXmlElement*& element, const char* tag, const TiXmlNode& node)
{
    if (!element && !(element = new TiXmlElement(tag)))
        return nullptr;
    TiXmlNode* clone = node.Clone();
    return clone ? element->LinkEndChild(clone) : nullptr;
}

inline void AddAttributeTo(TiXmlElement*& element, const char* tag, const TiXmlAttribute& attribute)
{
    if (!element && !(element = new TiXmlElement(tag)))
        return;
    element->SetAttribute(attribute);
}

} // namespace qlr::entityxml
