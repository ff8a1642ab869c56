// One sky preset as the world manager and the sky natives hand it to a sky
// dome: the sky subsystem's atmosphere setting implements it.
#pragma once

#include "qlr_api.h"

namespace qlr {

class QLR_API AtmosphereSetting {
public:
    virtual ~AtmosphereSetting() = default;
    virtual const char* GetName() const = 0;
};

} // namespace qlr
