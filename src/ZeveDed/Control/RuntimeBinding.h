// One bound input as the controller polls it: the level it saw last, the
// edges of this frame, the flags that say which edges count (kind flags of
// the action and the modifier requirements), the action and the input code.
#pragma once

#include <cstdint>

struct RuntimeBinding {
    // Edge word bits.
    static constexpr uint32_t Pressed = 2;
    static constexpr uint32_t Released = 4;
    static constexpr uint32_t Held = 8;
    static constexpr uint32_t Suppressed = 16;
    // Mask bits beyond the action's kind flags (2, 4, 0x100).
    static constexpr uint32_t KindMovement = 0x100;
    static constexpr uint32_t NeedCtrl = 0x20;
    static constexpr uint32_t NeedAlt = 0x40;
    static constexpr uint32_t NeedShift = 0x80;
    static constexpr uint32_t ModifierMask = 0xE0;
    static constexpr uint32_t KeyIsModifier = 0x200;
    // Input code devices (bits 29 to 31); the low 16 bits name the control.
    static constexpr uint32_t KeyboardCode = 0x20000000;
    static constexpr uint32_t MouseCode = 0x40000000;
    static constexpr uint32_t PadCode = 0x80000000;

    uint8_t state = 0;
    uint32_t edge = 0;
    uint32_t mask = 0;
    int32_t action = 0;
    uint32_t code = 0;

    bool IsValid() const { return (code & 0xFFFF) != 0; }
    bool IsKeyboard() const { return IsValid() && (code & KeyboardCode) != 0; }
    bool IsMouse() const { return IsValid() && (code & MouseCode) != 0; }
    bool IsPad() const { return IsValid() && (code & PadCode) != 0; }
    uint32_t Control() const { return code & 0xFFFF; }
    // Whether this frame's edges include one the mask asks for.
    bool HasReportedEdge() const { return (edge & mask) != 0; }
    // Takes this frame's level: a change gives the edge the mask allows and
    // is stored; no change leaves the held bit (or nothing). A suppressed
    // binding stays silent until a frame in which its control is up.
    void UpdateEdge(bool down);
};
