#include "ZeveDed/Interface/CommandBar.h"

bool CommandBar::SelectButton(unsigned button, bool pressed)
{
    if (button >= SlotCount)
        return false;
    m_pressed[button] = pressed;
    return true;
}

void CommandBar::Reset()
{
    for (bool& pressed : m_pressed)
        pressed = false;
    m_blocking = 0;
}

bool CommandBar::IsPointerOver(bool) const
{
    return false;
}
