#include "standins/qlr_standinconsolewidget.h"

namespace qlr {

bool StandInConsoleWidget::LoadImageFile(int, const char* image, bool)
{
    Record("LoadImageFile");
    Record(image ? image : "");
    return true;
}

void StandInConsoleWidget::AddString(const char* line)
{
    m_LastLine = line ? line : "";
    ++m_iLines;
}

} // namespace qlr
