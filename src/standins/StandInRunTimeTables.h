// Stand-in: the run-time tables and the preloaded fonts, each step
// recorded.
#pragma once

#include "ZeveDed/Shell/RunTimeTables.h"

namespace gamestandins {

class StandInRunTimeTables : public RunTimeTables {
public:
    void LoadGameConstants() override;
    void BuildEquipmentTables() override;
    void PreloadFonts() override;
    void ReleasePreloadedFonts() override;
};

} // namespace gamestandins
