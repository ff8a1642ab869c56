// An input action of the catalogue: its number (the code), name, label,
// group, kind flags and action flags, with the bindings the settings give
// it: the default list and the pad presets' "pri" and "sec" lists.
#pragma once

#include <vector>

#include "ZeveDed/Control/InputBinding.h"

namespace control {

class InputAction : public InputBinding {
public:
    // Kind flags: what the runtime bindings report.
    static constexpr std::uint32_t REPORT_PRESS = 2;
    static constexpr std::uint32_t REPORT_RELEASE = 4;
    static constexpr std::uint32_t ANY_MODIFIERS = 0x100;
    // Action flags: how the options menu treats its keys.
    static constexpr std::uint32_t FIXED = 1;
    static constexpr std::uint32_t CANCEL = 2;
    static constexpr std::uint32_t SHARED = 4;
    static constexpr std::uint32_t RELEASABLE = 16;

    InputAction(std::uint32_t kindFlags, const char* actionGroup, const char* actionName, const char* actionLabel,
                int number, std::uint32_t actionFlags);

    // Empties the three lists (the number and flags stay).
    void Clear() override;
    // Appends unless the list holds an equal binding; false when it did.
    static bool AddUnique(std::vector<InputBinding>& list, const InputBinding& binding);

    std::uint32_t kind = 0;
    std::string group;
    std::vector<InputBinding> defaults, primary, secondary;
};

} // namespace control
