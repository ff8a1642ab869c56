// What the controls module's settings read gives the local player's
// controller: the registered runtime bindings, the invert flags, auto-aim,
// the sensitivities, the escape-closes flag and the pad preset. The
// setters carry the names of the controller's own, which takes the
// module's calls in its place once it is the module's.
#pragma once

#include "ZeveDed/Control/BindingTable.h"

namespace control {

class ControlBindings {
public:
    virtual ~ControlBindings() = default;

    // Appends to the table; false when it is full.
    virtual bool AddBinding(const RuntimeBinding& binding) { return m_bindings.Add(binding); }
    // With full set the table empties.
    virtual void ClearBindings(bool full)
    {
        if (full)
            m_bindings.Clear();
    }
    const BindingTable& GetBindings() const { return m_bindings; }

    void SetMouseInverted(bool inverted) { m_mouseNotInverted = !inverted; }
    void SetAircraftInverted(bool inverted) { m_aircraftNotInverted = !inverted; }
    bool IsMouseNotInverted() const { return m_mouseNotInverted; }
    bool IsAircraftNotInverted() const { return m_aircraftNotInverted; }
    void SetAutoAim(float strength) { m_autoAim = strength; }
    float GetAutoAim() const { return m_autoAim; }
    void SetAircraftSensitivity(float value) { m_aircraftSensitivity = value; }
    float GetAircraftSensitivity() const { return m_aircraftSensitivity; }
    void SetPadSensitivities(float vertical, float horizontal, float map)
    {
        m_padHorizontal = horizontal;
        m_padVertical = vertical;
        m_padMap = map;
    }
    float GetPadHorizontalSensitivity() const { return m_padHorizontal; }
    float GetPadVerticalSensitivity() const { return m_padVertical; }
    float GetPadMapSensitivity() const { return m_padMap; }
    void SetEscapeCloses(bool closes) { m_escapeCloses = closes; }
    bool GetEscapeCloses() const { return m_escapeCloses; }
    // 1 or 2: which of an action's preset lists the pad shows.
    void SetPadPreset(int preset) { m_padPreset = preset; }
    int GetPadPreset() const { return m_padPreset; }

protected:
    BindingTable m_bindings;

private:
    bool m_mouseNotInverted = true;
    bool m_aircraftNotInverted = true;
    float m_autoAim = 0.0f;
    float m_aircraftSensitivity = 128.0f;
    float m_padHorizontal = 1.0f, m_padVertical = 1.0f, m_padMap = 1.0f;
    bool m_escapeCloses = false;
    int m_padPreset = 1;
};

} // namespace control
