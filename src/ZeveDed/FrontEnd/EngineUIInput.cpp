#include "ZeveDed/FrontEnd/EngineUIInput.h"

#include "input/qlr_inputdevice.h"

bool EngineUIInput::KeyState(unsigned key, bool clear)
{
    return m_device && m_device->KeyState(key, clear);
}

unsigned EngineUIInput::GetMouseButton(unsigned button)
{
    return m_device ? m_device->GetMouseButton(button) : 0;
}

bool EngineUIInput::GetCursorPosition(int* x, int* y)
{
    return m_device && m_device->GetCursorPosition(x, y);
}

void EngineUIInput::SetCursorPosition(int x, int y)
{
    if (m_device)
        m_device->SetCursorPosition(x, y);
}

void EngineUIInput::CaptureCursor(bool capture)
{
    if (m_device)
        m_device->CaptureCursor(capture);
}

float EngineUIInput::GetWheel()
{
    float x = 0.0f, y = 0.0f, wheel = 0.0f;
    if (m_device)
        m_device->GetMouseState(&x, &y, &wheel);
    return wheel;
}

bool EngineUIInput::IsJoystickConnected(unsigned mask)
{
    return m_device && m_device->IsJoystickConnected(static_cast<int>(mask));
}

int EngineUIInput::GetPreferredJoystick()
{
    return m_device ? m_device->GetPreferredJoystick() : -1;
}

bool EngineUIInput::GetPOV(int joystick, int* value)
{
    return m_device && m_device->GetJoyPOVs(joystick, value, 1) > 0;
}

void EngineUIInput::SetPlayerMask(int mask)
{
    if (m_device)
        m_device->SetPlayerMask(static_cast<unsigned>(mask));
}
