// The widget's flag bits and the values of its alignment and aspect-fix
// fields.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

// From which edge or centre of the parent a widget's position is measured.
enum WidgetAlignment : uint {
    WA_LEFT = 0, // "left" / "top"
    WA_RIGHT = 1, // "right" / "bottom"
    WA_CENTER = 2,
    WA_LEFT_REF = 3, // "left_ref" / "top_ref"
    WA_RIGHT_REF = 4, // "right_ref" / "bottom_ref"
    WA_CENTER_REF = 5,
    WA_TOP = WA_LEFT,
    WA_BOTTOM = WA_RIGHT,
    WA_TOP_REF = WA_LEFT_REF,
    WA_BOTTOM_REF = WA_RIGHT_REF,
};

// How a scaled size keeps the logical aspect ratio.
enum WidgetAspectFix : uint {
    WAF_NONE = 0,
    WAF_FIXWIDTH = 1, // the width follows the height's scale
    WAF_INSIDE = 2, // both sides take the smaller scale
    WAF_OUTSIDE = 3, // both sides take the larger scale
};

enum WidgetFlags : uint {
    WF_VISIBLE = 0x1,
    WF_CLIPCHILDREN = 0x2,
    WF_EXACTPOS = 0x4,
    WF_EXACTSIZE = 0x8,
    WF_HALIGN_MASK = 0xE0,
    WF_HALIGN_SHIFT = 5,
    WF_VALIGN_MASK = 0x700,
    WF_VALIGN_SHIFT = 8,
    WF_ASPECT_MASK = 0x1800,
    WF_ASPECT_SHIFT = 11,
    WF_KEEPSAFEZONE = 0x2000,
    WF_IGNOREPOINTER = 0x4000,
    WF_INHERITALPHA = 0x8000,
    WF_DISABLED = 0x10000,
    WF_NOFOCUS = 0x20000,
    // How an image widget draws its texture.
    WF_BLEND = 0x40000,
    WF_ADDITIVE = 0x80000,
    WF_SOURCEALPHA = 0x100000,
    WF_NOWRAP = 0x200000,
    WF_NOFILTER = 0x400000,
    WF_STRETCH = 0x800000,
    WF_FLIPU = 0x1000000,
    WF_FLIPV = 0x2000000,
    WF_CUSTOMUV = 0x4000000,
    WF_TRANSFORM = 0x20000000,
    WF_RTT_REDRAW = 0x40000000,
};

// The type ids of the widget family.
enum WidgetType : uint {
    WIDGETTYPE_WIDGET = 4000,
    WIDGETTYPE_TEXTWIDGET = 4001,
    WIDGETTYPE_MULTILINETEXTWIDGET = 4002,
    WIDGETTYPE_RICHTEXTWIDGET = 4003,
    WIDGETTYPE_RENDERTARGETWIDGET = 4004,
    WIDGETTYPE_IMAGEWIDGET = 4005,
    WIDGETTYPE_CONSOLEWIDGET = 4006,
    WIDGETTYPE_VIDEOWIDGET = 4007,
    WIDGETTYPE_RTTEXTUREWIDGET = 4008,
    WIDGETTYPE_FRAMEWIDGET = 4009,
};

} // namespace qlr
