// The class of the list boxes: the title row's visibility and the columns
// ("colums": titles and widths delimited by ';'), the states "Normal",
// "Disabled" and "Focus", and the thirty-one pieces of the frame, the
// header, the scroll bar's thumb and the highlight. The text list box's
// class is the same under its own name and id.
#pragma once
#include "common/qlr_strings.h"
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

class QLR_API BaseListboxWidgetClass : public UIWidgetClass {
public:
    static constexpr uint TYPE_ID = 3021;
    static constexpr uint TEXT_LIST_TYPE_ID = 3023;
    enum State : uint { NORMAL, DISABLED, FOCUS };
    enum Item : uint {
        HEADERLEFTTOP,
        HEADERLEFTCENTER,
        HEADERLEFTBOTTOM,
        HEADERTOPCENTER,
        HEADERCENTER,
        HEADERBOTTOMCENTER,
        HEADERRIGHTBOTTOM,
        HEADERRIGHTCENTER,
        HEADERRIGHTTOP,
        LEFTTOP,
        TOPSEPARATOR,
        TOPCENTER,
        RIGHTTOP,
        TITLELEFTCENTER,
        TITLECENTERSEPARATOR,
        TITLECENTER,
        TITLERIGHTCENTER,
        RIGHTTOPWITHTITLE,
        LEFTTOPWITHTITLE,
        RIGHTCENTER,
        CENTER,
        SEPARATOR,
        LEFTCENTER,
        RIGHTBOTTOM,
        BOTTOMCENTER,
        BOTTOMSEPARATOR,
        LEFTBOTTOM,
        SCROLLBARTOP,
        SCROLLBARCENTER,
        SCROLLBARBOTTOM,
        HIGHLIGHT,
    };
    static uint TITLEVISIBLE, COLUMNS;

    BaseListboxWidgetClass();
    // The same class for a list box kind: it answers under that name
    // (ending in "Class") and id, and as the list boxes' class.
    BaseListboxWidgetClass(const char* typeName, uint typeId);

    bool HasType(uint id) const override
    {
        return id == m_iTypeId || id == TYPE_ID || UIWidgetClass::HasType(id);
    }
    uint GetTypeID() const override { return m_iTypeId; }
    const char* GetTypeName() const override { return m_TypeName.cstr(); }

private:
    String m_TypeName;
    uint m_iTypeId;
};

} // namespace qlr
