// The framed progress bar: the bare bar drawn over a nine-piece frame.
#pragma once
#include "widgets/qlr_simpleprogressbarwidget.h"

namespace qlr {

class QLR_API ProgressBarWidget : public SimpleProgressBarWidget {
    QLR_TYPE_INFO(ProgressBarWidget, SimpleProgressBarWidget, 265)
public:
    ProgressBarWidget() = default;
    ~ProgressBarWidget() override = default;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3019; }
};

} // namespace qlr
