// One binding of the local player's controller: the action it reports, the
// input code it watches and its mask (the action's kind flags 2 press, 4
// release, 0x100 any modifiers; the modifiers it needs, 0x20 Ctrl, 0x40 Alt,
// 0x80 Shift; 0x200 when the key is itself a modifier key), with the last
// level seen and this frame's edge word (2 pressed, 4 released, 8 held, 16
// suppressed until released).
#pragma once

#include <cstdint>

namespace control {

struct RuntimeBinding {
    static constexpr std::uint32_t NEEDS_CTRL = 0x20;
    static constexpr std::uint32_t NEEDS_ALT = 0x40;
    static constexpr std::uint32_t NEEDS_SHIFT = 0x80;
    static constexpr std::uint32_t KEY_IS_MODIFIER = 0x200;

    std::uint8_t state = 0;
    std::uint32_t edge = 0;
    std::uint32_t mask = 0;
    std::int32_t action = 0;
    std::int32_t code = 0;
};

} // namespace control
