#include "widgets/qlr_uiwidgetclass.h"

#include <algorithm>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetlock.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

uint UIWidgetClass::NOFOCUS = 0, UIWidgetClass::STYLE = 0, UIWidgetClass::FONT = 0, UIWidgetClass::TEXTCOLOR = 0,
     UIWidgetClass::DISABLEDTEXTCOLOR = 0, UIWidgetClass::NEXTLEFT = 0, UIWidgetClass::NEXTRIGHT = 0,
     UIWidgetClass::NEXTUP = 0, UIWidgetClass::NEXTDOWN = 0;

namespace {

// The only choice before any style is loaded: no style.
const ParmEnum g_DefaultStyleChoice = [] {
    ParmEnum e{"Default", nullptr, {}};
    e.value.i = -1;
    return e;
}();
const ParmEnum* const g_DefaultStyleChoices[] = {&g_DefaultStyleChoice, nullptr};

bool NameBefore(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0; // strcmp compares as unsigned characters
}

const char* Text(const CStr& text)
{
    return text.cstr() ? text.cstr() : "";
}

} // namespace

UIWidgetClass::UIWidgetClass()
{
    auto add = [this](DataVarType type, const char* name, const char* def, const char* editor, const char* label) {
        return AddVariableDef(BaseVariableDef(type, name, def, editor, nullptr, label, nullptr));
    };
    NOFOCUS = add(DVT_BOOL, "no focus", "false", "checkbox", "Won't get focus");
    STYLE = AddVariableDef(
        BaseVariableDef(DVT_INT, "style", "Default", "combobox", nullptr, "Style", g_DefaultStyleChoices));
    FONT = add(DVT_STRING, "font", "", "font", "Font");
    TEXTCOLOR = add(DVT_COLOR, "text color", "1 1 1 1", "color", "Text color");
    DISABLEDTEXTCOLOR = add(DVT_COLOR, "disabled text color", "1 1 1 1", "color", "Disabled text color");
    NEXTLEFT = add(DVT_STRING, "next left", nullptr, "editbox", "Left neighbor");
    NEXTRIGHT = add(DVT_STRING, "next right", nullptr, "editbox", "Right neighbor");
    NEXTUP = add(DVT_STRING, "next up", nullptr, "editbox", "Up neighbor");
    NEXTDOWN = add(DVT_STRING, "next down", nullptr, "editbox", "Down neighbor");
    // The list the definition holds is the class's own from here on.
    SetVariableEnums(STYLE, g_DefaultStyleChoices);
}

UIWidgetClass::~UIWidgetClass()
{
    ClearStyles();
}

WidgetStyle* UIWidgetClass::GetStyle(uint index) const
{
    return index < m_Styles.size() ? m_Styles[index] : nullptr;
}

WidgetStyle* UIWidgetClass::FindStyle(CStr name) const
{
    if (!name.cstr())
        return nullptr;
    for (WidgetStyle* style : m_Styles) {
        if (std::strcmp(Text(style->GetName()), name.cstr()) == 0)
            return style;
    }
    return nullptr;
}

void UIWidgetClass::SetNames(NameTable& table, const char* const* names)
{
    if (!names)
        return;
    for (uint i = 0; names[i]; ++i) {
        auto at = std::lower_bound(table.begin(), table.end(), names[i],
                                   [](const std::pair<const char*, uint>& e, const char* n) { return NameBefore(e.first, n); });
        if (at != table.end() && std::strcmp(at->first, names[i]) == 0)
            continue;
        table.insert(at, {names[i], i});
    }
}

uint UIWidgetClass::IndexOf(const NameTable& table, CStr name)
{
    if (!name.cstr())
        return NO_INDEX;
    auto at = std::lower_bound(table.begin(), table.end(), name.cstr(),
                               [](const std::pair<const char*, uint>& e, const char* n) { return NameBefore(e.first, n); });
    return at != table.end() && std::strcmp(at->first, name.cstr()) == 0 ? at->second : NO_INDEX;
}

void UIWidgetClass::InstallChoices()
{
    m_ChoicePointers.clear();
    for (const std::unique_ptr<ParmEnum>& choice : m_Choices)
        m_ChoicePointers.push_back(choice.get());
    m_ChoicePointers.push_back(nullptr);
    SetVariableEnums(STYLE, m_ChoicePointers.data());
}

void UIWidgetClass::ClearStyles()
{
    while (!m_Styles.empty()) {
        m_Styles.back()->Release();
        m_Styles.pop_back();
    }
    m_Choices.clear();
    InstallChoices();
}

void UIWidgetClass::AddStyle(WidgetStyle* style, uint value)
{
    if (!style)
        return;
    style->AddRef();
    m_Styles.push_back(style);
    auto choice = std::make_unique<ParmEnum>();
    choice->name = Text(style->GetName());
    choice->reserved = nullptr;
    choice->value.i = static_cast<int>(value);
    m_Choices.push_back(std::move(choice));
    InstallChoices();
}

WidgetStyle* UIWidgetClass::CreateStyle(uint states, uint items, TiXmlElement*)
{
    return new WidgetStyle(states, items);
}

void UIWidgetClass::LoadStyles(TiXmlElement* element)
{
    ClearStyles();
    if (!element)
        return;
    const String className(GetTypeName());
    const char* cls = className.cstr();
    uint value = 0;
    for (TiXmlElement* e = element->FirstChildElement("Style"); e; e = e->NextSiblingElement("Style")) {
        const CStr name = e->Attribute("Name", static_cast<const char*>(nullptr));
        if (name.IsEmpty()) {
            LogSeamF(4, "Widget style for class '%s' has no 'Name' attribute", cls);
            continue;
        }
        const CStr setName = e->Attribute("ImageSet", static_cast<const char*>(nullptr));
        if (setName.IsEmpty()) {
            LogSeamF(4, "Widget style '%s' for class '%s' has no 'ImageSet' attribute", name.cstr(), cls);
            continue;
        }
        IWidgetManager* manager = GetManager();
        ImageSet* set = nullptr;
        if (manager) {
            WidgetLock scope(manager->GetMutex());
            set = manager->FindImageSet(setName);
        }
        if (!set) {
            LogSeamF(4, "Widget style '%s' for class '%s' is referencing wrong ImageSet '%s'", name.cstr(), cls,
                     setName.cstr());
            continue;
        }
        WidgetStyle* style = CreateStyle(GetNumStates(), GetNumItems(), e);
        if (!style)
            continue;
        style->SetName(name.cstr());
        style->SetImageSet(set);
        bool bad = false;
        for (TiXmlElement* st = e->FirstChildElement("State"); st; st = st->NextSiblingElement("State")) {
            const CStr stateName = st->Attribute("Name", static_cast<const char*>(nullptr));
            if (stateName.IsEmpty()) {
                LogSeamF(4, "Widget style '%s' for class '%s' has no State/Name attribute", name.cstr(), cls);
                bad = true;
                continue;
            }
            const uint state = StateIndex(stateName);
            if (state == NO_INDEX) {
                LogSeamF(4, "Widget style '%s' for class '%s' has unknown State '%s'", name.cstr(), cls,
                         stateName.cstr());
                continue;
            }
            if (style->IsStateUsed(state))
                LogSeamF(4, "Widget style '%s' for class '%s' has duplicite State '%s'", name.cstr(), cls,
                         stateName.cstr());
            for (TiXmlElement* it = st->FirstChildElement("Item"); it; it = it->NextSiblingElement("Item")) {
                const CStr itemName = it->Attribute("Name", static_cast<const char*>(nullptr));
                if (itemName.IsEmpty()) {
                    LogSeamF(4, "Widget style '%s' for class '%s' has no Item/Name attribute", name.cstr(), cls);
                    continue;
                }
                const uint item = ImageIndex(itemName);
                if (item == NO_INDEX) {
                    LogSeamF(4, "Widget style '%s' for class '%s' using unknown item '%s'", name.cstr(), cls,
                             itemName.cstr());
                    continue;
                }
                const CStr imageName = it->Attribute("Image", static_cast<const char*>(nullptr));
                uint image = 0;
                if (imageName.cstr()) {
                    if (imageName.IsEmpty()) {
                        LogSeamF(4, "Widget style '%s' for class '%s' has no Item/Image attribute", name.cstr(),
                                 cls);
                        continue;
                    }
                    image = set->GetImageIndex(imageName);
                    if (image == ImageSet::NO_IMAGE) {
                        LogSeamF(4, "Widget style '%s' for class '%s' has Item '%s' referencing unknown Image '%s'",
                                 name.cstr(), cls, itemName.cstr(), imageName.cstr());
                        continue;
                    }
                }
                style->SetImageIndex(state, item, image);
            }
        }
        if (!bad)
            AddStyle(style, value++);
        style->Release();
    }
}

} // namespace qlr
