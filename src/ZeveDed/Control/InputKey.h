// A key name of the catalogue: its code, short name, localisation key and,
// for a pad control, the picture hints show. Modifiers and flags are 0.
#pragma once

#include "ZeveDed/Control/InputBinding.h"

namespace control {

class InputKey : public InputBinding {
public:
    InputKey(const char* keyName, const char* keyLabel, const char* picture, std::uint32_t keyCode)
    {
        code = static_cast<std::int32_t>(keyCode);
        name = keyName;
        label = keyLabel;
        image = picture ? picture : "";
    }
};

} // namespace control
