// The AI library's object of a side as far as the player needs it: its
// name, whether the local user controls the side, and its colour.
#pragma once

#include <cstdint>
#include <string>

#include "core/qlr_handleserial.h"

class AIPlayer {
public:
    AIPlayer(const char* name, bool controlled, std::uint32_t color)
        : m_name(name ? name : ""), m_controlled(controlled), m_color(color)
    {
    }
    const std::string& GetName() const { return m_name; }
    bool IsControlled() const { return m_controlled; }
    void SetColor(std::uint32_t color) { m_color = color; }
    std::uint32_t GetColor() const { return m_color; }
    // A number no other AI player of the run has (never 0).
    unsigned GetSerial() const { return m_serial.Get(); }

private:
    qlr::HandleSerial m_serial;
    std::string m_name;
    bool m_controlled;
    std::uint32_t m_color;
};
