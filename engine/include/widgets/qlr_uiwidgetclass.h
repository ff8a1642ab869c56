// The class of every styled control: the properties all of them share, the
// names of a control's visual states and of its image pieces (items), and
// the styles loaded for it from the style file, offered by name to the
// "style" property. Each control derives its class from this one and names
// its states and items with SetStates and SetImages.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "common/qlr_variabledef.h"
#include "widgets/qlr_widgetclass.h"

namespace qlr {

class WidgetStyle;

class QLR_API UIWidgetClass : public WidgetClass {
    QLR_TYPE_INFO(UIWidgetClass, WidgetClass, 3011)
public:
    static constexpr uint NO_INDEX = 0xFFFFFFFFu;
    static uint NOFOCUS, STYLE, FONT, TEXTCOLOR, DISABLEDTEXTCOLOR, NEXTLEFT, NEXTRIGHT, NEXTUP, NEXTDOWN;

    UIWidgetClass();
    ~UIWidgetClass() override;
    UIWidgetClass(const UIWidgetClass&) = delete;
    UIWidgetClass& operator=(const UIWidgetClass&) = delete;

    // The style at that position (load order), or null.
    WidgetStyle* GetStyle(uint index) const;
    // The first style of that name (exact), or null.
    WidgetStyle* FindStyle(CStr name) const;
    uint GetNumStyles() const { return static_cast<uint>(m_Styles.size()); }
    uint GetNumStates() const { return static_cast<uint>(m_States.size()); }
    uint GetNumItems() const { return static_cast<uint>(m_Items.size()); }
    uint StateIndex(CStr name) const { return IndexOf(m_States, name); }
    uint ImageIndex(CStr name) const { return IndexOf(m_Items, name); }

    // Replaces the styles by the "Style" elements under the class's element
    // of the style file; every fault is reported and skips its element.
    void LoadStyles(TiXmlElement* element) override;
    // An empty style of that many states and items, one reference held by
    // the caller; null when it cannot be made.
    virtual WidgetStyle* CreateStyle(uint states, uint items, TiXmlElement* element);

protected:
    void ClearStyles();
    // Takes a reference and offers the style under value.
    void AddStyle(WidgetStyle* style, uint value);
    // Null-terminated lists of names; a name given twice keeps its first
    // position.
    void SetStates(const char* const* names) { SetNames(m_States, names); }
    void SetImages(const char* const* names) { SetNames(m_Items, names); }

private:
    using NameTable = std::vector<std::pair<const char*, uint>>;
    static void SetNames(NameTable& table, const char* const* names);
    static uint IndexOf(const NameTable& table, CStr name);
    // Hands the property the choices now held.
    void InstallChoices();

    std::vector<std::unique_ptr<ParmEnum>> m_Choices;
    std::vector<WidgetStyle*> m_Styles;
    std::vector<const ParmEnum*> m_ChoicePointers;
    NameTable m_States;
    NameTable m_Items;
};

} // namespace qlr
