// One input code with its modifier requirements: a key, a mouse button or a
// pad control of the catalogue, or an action's binding.
//
// Input codes: the high bits name the device class, the low 16 bits the
// control (a keyboard scan code, a mouse button 1..5 with 8 wheel up and 9
// wheel down, or a pad control 1..24). A code is valid when its low 16 bits
// are not zero.
#pragma once

#include <cstdint>
#include <string>

namespace control {

class InputBinding {
public:
    static constexpr std::uint32_t KEYBOARD = 0x20000000;
    static constexpr std::uint32_t MOUSE = 0x40000000;
    static constexpr std::uint32_t PAD = 0x80000000;
    static constexpr std::uint32_t DEVICES = KEYBOARD | MOUSE | PAD;
    // Modifier bits: these keys must be held with the key.
    static constexpr std::uint32_t CTRL = 1;
    static constexpr std::uint32_t ALT = 2;
    static constexpr std::uint32_t SHIFT = 4;
    static constexpr std::uint32_t MODIFIERS = CTRL | ALT | SHIFT;
    // Mode bits of the tutorial's bindings: the kind of unit controlled.
    static constexpr std::uint32_t MODE_CHARACTER = 0x400;
    static constexpr std::uint32_t MODE_GROUND = 0x800;
    static constexpr std::uint32_t MODE_AIRCRAFT = 0x1000;
    static constexpr std::uint32_t MODE_NAVAL = 0x2000;

    InputBinding() = default;
    InputBinding(std::int32_t code, std::uint32_t modifiers) : code(code), modifiers(modifiers) {}
    InputBinding(const InputBinding&) = default;
    InputBinding& operator=(const InputBinding&) = default;
    virtual ~InputBinding() = default;

    // Zeroes code, flags and modifiers; the texts stay.
    virtual void Clear();

    bool IsValid() const { return (Code() & 0xFFFF) != 0; }
    std::uint32_t Code() const { return static_cast<std::uint32_t>(code); }
    std::uint32_t Device() const { return Code() & 0xFFFF0000u; }
    std::uint32_t Control() const { return Code() & 0xFFFF; }
    // At most one of Ctrl, Alt and Shift is required.
    bool NeedsFewerThanTwoModifiers() const;
    // Codes and modifier words equal; the texts are not compared.
    bool operator==(const InputBinding& other) const
    {
        return code == other.code && modifiers == other.modifiers;
    }

    std::int32_t code = 0;
    std::uint32_t flags = 0;
    std::string name, label, image;
    std::uint32_t modifiers = 0;
};

} // namespace control
