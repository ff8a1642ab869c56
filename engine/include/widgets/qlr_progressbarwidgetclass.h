// The framed progress bar's class: the bare progress bar's properties,
// states and items under its own name and type.
#pragma once
#include "widgets/qlr_simpleprogressbarwidgetclass.h"

namespace qlr {

class QLR_API ProgressBarWidgetClass : public SimpleProgressBarWidgetClass {
public:
    // Answers its own type and the styled classes' ones, not the bare bar's.
    static constexpr uint TYPE_ID = 3019;
    bool HasType(uint id) const override { return id == TYPE_ID || UIWidgetClass::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "ProgressBarWidgetClass"; }
};

} // namespace qlr
