// The settings the engine hands its modules, as the layers below the file
// layer see them.
#pragma once
#include "qlr_api.h"

namespace qlr {

// An element of the engine's settings document as the modules receive it.
// The XML element of the file layer (files/qlr_xml.h) is the one class that
// implements it; TiXmlElement::From gives the element back to a module that
// reads it.
class QLR_API SettingsElement {
protected:
    SettingsElement() = default;
    SettingsElement(const SettingsElement&) = default;
    SettingsElement& operator=(const SettingsElement&) = default;
    ~SettingsElement() = default;
};

} // namespace qlr
