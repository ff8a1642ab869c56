// The cutscene view's answers from the game: the engine's widget manager,
// the framework's "subtitles" setting, and the game's world time slice
// times its time-warp speed factor (0 without a game).
#pragma once

#include "ZeveDed/HUD/CutsceneViewHost.h"

namespace frontend {

class GameCutsceneViewHost : public CutsceneViewHost {
public:
    qlr::IWidgetManager* GetWidgets() const override;
    bool AreSubtitlesOn() const override;
    float GetWarpedTimeSlice() const override;
};

} // namespace frontend
