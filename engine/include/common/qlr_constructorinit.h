// The tag of constructors that leave a value uninitialised, for records that
// are filled right after they are made.
#pragma once

namespace qlr {

struct ConstructorInit {};

} // namespace qlr
