#include "ZeveDed/Control/InputAction.h"

#include <algorithm>

namespace control {

InputAction::InputAction(std::uint32_t kindFlags, const char* actionGroup, const char* actionName,
                         const char* actionLabel, int number, std::uint32_t actionFlags)
    : kind(kindFlags), group(actionGroup)
{
    code = number;
    flags = actionFlags;
    name = actionName;
    label = actionLabel;
}

void InputAction::Clear()
{
    defaults.clear();
    primary.clear();
    secondary.clear();
}

bool InputAction::AddUnique(std::vector<InputBinding>& list, const InputBinding& binding)
{
    if (std::find(list.begin(), list.end(), binding) != list.end())
        return false;
    if (list.size() == list.capacity())
        list.reserve(list.size() * 2 + 1);
    list.push_back(binding);
    return true;
}

} // namespace control
