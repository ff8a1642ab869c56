// The AI library's object of a side as far as the player needs it: its
// name, whether the local user controls the side, and its colour.
#pragma once

#include <cstdint>
#include <string>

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

private:
    std::string m_name;
    bool m_controlled;
    std::uint32_t m_color;
};
