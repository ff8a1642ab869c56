// Stand-in: the processor information, read from the compiler's
// processor checks.
#pragma once

#include "ZeveDed/Shell/CpuInfo.h"

namespace gamestandins {

class StandInCpuInfo : public CpuInfo {
public:
    unsigned GetFeatures() const override;
};

} // namespace gamestandins
