// Which strategy-map object a test sees. The map objects carry no serial:
// one is told by a heading set through the expected handle and read through
// the found one.
#pragma once

#include "ZeveDed/Entities/Records/StrategyMapObject.h"

namespace map_object_test {

// Whether found is the object expected; false when either is null. The
// expected object's heading is put back after.
inline bool IsSameMapObject(const game::StrategyMapObject* found, game::StrategyMapObject* expected)
{
    if (!found || !expected)
        return false;
    const float kept = expected->GetHeading();
    expected->SetHeading(found->GetHeading() + 90.0f);
    const bool seen = found->GetHeading() == expected->GetHeading();
    expected->SetHeading(kept);
    return seen;
}

} // namespace map_object_test
