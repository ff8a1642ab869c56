#include "standins/qlr_multilinetextwidget.h"

namespace qlr {

bool MultilineTextWidget::SetText(int line, const char* text)
{
    if (line < 0 || line >= MAX_LINES)
        return false;
    if (static_cast<size_t>(line) >= m_Lines.size())
        m_Lines.resize(static_cast<size_t>(line) + 1);
    m_Lines[static_cast<size_t>(line)] = text ? text : "";
    return true;
}

bool MultilineTextWidget::SetTextEx(int line, const char* text, int mode, void*)
{
    if (!SetText(line, text))
        return false;
    m_iLastMode = mode;
    return true;
}

const char* MultilineTextWidget::GetLine(int line) const
{
    return line >= 0 && static_cast<size_t>(line) < m_Lines.size() ? m_Lines[static_cast<size_t>(line)].cstr() : "";
}

} // namespace qlr
