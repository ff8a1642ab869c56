// What the cutscene view asks of the game: the widget manager it lives in,
// whether the "subtitles" setting is on, and the time the interlace line
// moves by in a frame (the game's world time slice times its time-warp
// speed factor).
#pragma once

namespace qlr {
class IWidgetManager;
}

class CutsceneViewHost {
public:
    virtual ~CutsceneViewHost() = default;
    virtual qlr::IWidgetManager* GetWidgets() const = 0;
    virtual bool AreSubtitlesOn() const = 0;
    virtual float GetWarpedTimeSlice() const = 0;
};
