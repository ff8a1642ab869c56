#include "ZeveDed/Control/InputBinding.h"

namespace control {

void InputBinding::Clear()
{
    code = 0;
    flags = 0;
    modifiers = 0;
}

bool InputBinding::NeedsFewerThanTwoModifiers() const
{
    const std::uint32_t held = modifiers & MODIFIERS;
    return (held & (held - 1)) == 0;
}

} // namespace control
