#include "widgets/qlr_progressbarwidget.h"

namespace qlr {

void ProgressBarWidget::Render(const DrawContext& ctx)
{
    RenderBar(ctx, true);
}

} // namespace qlr
