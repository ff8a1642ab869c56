// Whether a file name that a save (or any other outside record) gives may be
// resolved: only names relative to the mounted data roots are. An absolute
// path, a drive letter or other prefix with a colon, or a step up ("..")
// anywhere in the name could reach outside the roots and is refused; so is
// an empty name.
#pragma once

#include <string_view>

namespace game {

bool IsInsideDataRoots(std::string_view name);

} // namespace game
