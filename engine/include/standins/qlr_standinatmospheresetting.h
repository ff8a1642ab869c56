// Stand-in: one sky preset, by name.
#pragma once

#include "common/qlr_strings.h"
#include "world/qlr_atmospheresetting.h"

namespace qlr {

class QLR_API StandInAtmosphereSetting : public AtmosphereSetting {
public:
    const char* GetName() const override { return name.cstr(); }
    BaseString<CStrTraits> name;
};

} // namespace qlr
