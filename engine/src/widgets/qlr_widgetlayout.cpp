// Layout files: a tree of widget sources read from and written to XML.
#include <cstdio>
#include <deque>
#include <vector>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_layerloadcallback.h"
#include "widgets/qlr_widgetlock.h"
#include "widgets/qlr_widgetsource.h"

namespace qlr {

namespace {

// The value text of a set property; false for types that are not written.
bool LayoutValueText(const WidgetSource* source, uint index, String& text)
{
    const BaseVariableDef& def = source->GetClass()->GetVariableDef(index);
    char buffer[192];
    switch (def.Type()) {
    case DVT_FLOAT:
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(source->GetScalar(index)));
        break;
    case DVT_VECTOR2: {
        const Vector2 v = source->GetVector2(index);
        std::snprintf(buffer, sizeof buffer, "%f %f", static_cast<double>(v.x), static_cast<double>(v.y));
        break;
    }
    case DVT_COLOR: {
        const FColor c = source->GetColor(index);
        std::snprintf(buffer, sizeof buffer, "%f %f %f %f", static_cast<double>(c.r), static_cast<double>(c.g),
                      static_cast<double>(c.b), static_cast<double>(c.a));
        break;
    }
    case DVT_INT: {
        const int value = source->GetInteger(index);
        if (const char* name = def.FindEnumInteger(value)) {
            text = name;
            return true;
        }
        std::snprintf(buffer, sizeof buffer, "%d", value);
        break;
    }
    case DVT_BOOL:
        text = source->GetBoolean(index) ? "true" : "false";
        return true;
    case DVT_STRING:
        text = source->GetString(index).cstr() ? source->GetString(index).cstr() : "";
        return true;
    default:
        return false;
    }
    text = buffer;
    return true;
}

} // namespace

// Each class name a layout gives is looked up once, and each property name
// once for its class: a name met again is found among those already
// matched, the property names first at the place where the last widget of
// the class gave them. Layouts name few classes and few properties of each.
struct IWidgetManager::LayoutNames {
    struct Property {
        String name;
        int index;
    };
    struct Known {
        String name;
        WidgetClass* cls;
        std::vector<Property> properties;
        // Where the last widget's next property name was found.
        size_t next = 0;
    };
    // A deque: the known classes stay where they are while others join.
    std::deque<Known> classes;

    Known* FindClass(IWidgetManager& manager, const char* name)
    {
        for (Known& known : classes)
            if (qlr::strcmp(known.name.cstr(), name) == 0)
                return known.cls ? &known : nullptr;
        classes.push_back(Known{String(name), manager.FindWidgetClass(CStr(name)), {}});
        return classes.back().cls ? &classes.back() : nullptr;
    }
    // The class's position of the property name, -1 when it has none.
    static int FindProperty(Known& known, const char* name)
    {
        std::vector<Property>& properties = known.properties;
        for (size_t i = 0; i < properties.size(); ++i) {
            const size_t at = (known.next + i) % properties.size();
            if (qlr::strcmp(properties[at].name.cstr(), name) == 0) {
                known.next = at + 1;
                return properties[at].index;
            }
        }
        properties.push_back(Property{String(name), known.cls->GetVariableIndex(name)});
        known.next = properties.size();
        return properties.back().index;
    }
};

WidgetSource* IWidgetManager::r_LoadLayout(const TiXmlElement* element, WidgetSource* parent,
                                           LayerLoadCallback* callback, uint depth, LayoutNames& names)
{
    const char* className = element->Attribute("class", static_cast<const char*>(nullptr)).cstr();
    LayoutNames::Known* known = names.FindClass(*this, className ? className : "");
    WidgetClass* cls = known ? known->cls : nullptr;
    if (!cls) {
        if (callback)
            callback->OnLoadError(LayerLoadCallback::ERROR_NO_CLASS, className ? className : "");
        LogSeamF(4, "WidgetManager::LoadLayout cannot create class '%s'", className ? className : "");
        return nullptr;
    }
    if (depth >= MAX_LAYOUT_DEPTH) {
        LogSeamF(4, "WidgetManager::LoadLayout: widgets nested deeper than %u are refused", MAX_LAYOUT_DEPTH);
        return nullptr;
    }
    auto* source = new WidgetSource(cls);
    if (!source)
        return nullptr;
    const char* name = element->Attribute("name", static_cast<const char*>(nullptr)).cstr();
    source->SetName(name ? name : "");
    if (callback)
        callback->OnSourceLoaded(source, nullptr);
    if (parent)
        parent->AddChild(source);
    known->next = 0;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* kind = child->Value();
        if (qlr::strcmp(kind, "property") == 0) {
            const char* property = child->Attribute("name", static_cast<const char*>(nullptr)).cstr();
            const int index = property ? LayoutNames::FindProperty(*known, property) : -1;
            if (index < 0) {
                if (callback)
                    callback->OnLoadError(LayerLoadCallback::ERROR_NO_PROPERTY, property ? property : "");
                continue;
            }
            // A property without a value sets nothing.
            const char* value = child->Attribute("value", static_cast<const char*>(nullptr)).cstr();
            if (value)
                source->SetVariable(static_cast<uint>(index), CStr(value));
        } else if (qlr::strcmp(kind, "widget") == 0) {
            r_LoadLayout(child, source, callback, depth + 1, names);
            known->next = 0;
        }
    }
    return source;
}

WidgetSource* IWidgetManager::LoadLayout(CInputStream& stream, LayerLoadCallback* callback)
{
    TiXmlDocument document;
    if (!document.LoadFile(stream))
        return nullptr;
    const TiXmlElement* layout = document.FirstChildElement("layout");
    if (!layout)
        return nullptr;
    WidgetLock scope(m_Mutex);
    for (const TiXmlElement* element = layout->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        const char* kind = element->Value();
        if (qlr::strcmp(kind, "imageset") == 0) {
            if (callback)
                callback->OnImageSet(element->Attribute("name", static_cast<const char*>(nullptr)).cstr());
        } else if (qlr::strcmp(kind, "widget") == 0) {
            LayoutNames names;
            return r_LoadLayout(element, nullptr, callback, 0, names);
        }
    }
    return nullptr;
}

bool IWidgetManager::r_SaveLayout(TiXmlElement* parent, const WidgetSource* source) const
{
    auto* element = new TiXmlElement("widget");
    if (!element)
        return false;
    const String className = source->GetClass()->GetName();
    element->SetAttribute("class", className.cstr());
    element->SetAttribute("name", source->GetName().cstr() ? source->GetName().cstr() : "");
    const WidgetClass* cls = source->GetClass();
    for (uint i = 0; i < cls->GetNumVariables(); ++i) {
        if (!source->IsVariableSet(i))
            continue;
        auto* property = new TiXmlElement("property");
        if (!property)
            continue;
        property->SetAttribute("name", cls->GetVariableDef(i).m_Name);
        String value;
        if (LayoutValueText(source, i, value))
            property->SetAttribute("value", value.cstr());
        element->LinkEndChild(property);
    }
    parent->LinkEndChild(element);
    for (const WidgetSource* child = source->GetChildren(); child; child = child->GetSibling())
        r_SaveLayout(element, child);
    return true;
}

bool IWidgetManager::SaveLayout(COutputStream& stream, const WidgetSource* root,
                                const Array<CStr>* imageSets) const
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* layout = new TiXmlElement("layout");
    document.LinkEndChild(layout);
    if (imageSets) {
        for (uint i = 0; i < imageSets->Count(); ++i) {
            auto* set = new TiXmlElement("imageset");
            set->SetAttribute("name", (*imageSets)[i].cstr() ? (*imageSets)[i].cstr() : "");
            layout->LinkEndChild(set);
        }
    }
    if (root)
        r_SaveLayout(layout, root);
    return document.SaveFile(stream);
}

} // namespace qlr
