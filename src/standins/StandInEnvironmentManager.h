// Stand-in: the environment manager holds nothing yet.
#pragma once

#include "ZeveDed/Shell/EnvironmentManager.h"

namespace gamestandins {

class StandInEnvironmentManager : public EnvironmentManager {};

} // namespace gamestandins
