// What the session asks of the time-warp controller: the speed factor the
// game runs at, its start or stop (at once, or over timed steps), and its
// advance with the frame.
#pragma once

class TimeWarpController {
public:
    // What a saved game keeps of the controller, in the order of its block:
    // the speed factor, the state word (0 off or closing, 1 start
    // countdown, 2 speeding up, 3 slowing down, 4 stop countdown, 5
    // warping), the seconds elapsed in the state (from) and its duration
    // (progress), the last countdown digit shown (pending), the course
    // flag (timed: the carrier's course asked for the warp), and the two
    // islands of the voyage, from and to, by number (-1 for none).
    struct SavedState {
        float factor = 1.0f;
        int state = 0;
        float from = 0.0f;
        float progress = 0.0f;
        unsigned pending = 0;
        bool timed = false;
        int island = -1;
        int otherIsland = -1;
    };

    virtual ~TimeWarpController() = default;
    virtual float GetFactor() const = 0;
    // With timed false the factor switches at once; answers whether the
    // controller took the order.
    virtual bool StartOrStop(bool start, bool timed) = 0;
    virtual void Advance(float seconds) = 0;
    // Its display on the heads-up display, by seconds.
    virtual void AdvanceDisplay(float) {}
    // The state a save writes, and taking it back from a loaded one.
    virtual SavedState GetSavedState() const { return {}; }
    virtual void RestoreSavedState(const SavedState&) {}
    // The state word (as in the saved state).
    virtual int GetState() const { return 0; }
    // The voyage's islands by number (-1 for none), set before a warp
    // starts; the campaign hears them as the warp begins and ends.
    virtual void SetRoute(int, int) {}
    // The carrier's course asked for the stop (it reached its island).
    virtual void SetCourseFlag() {}
    // Its texts again after a change of language.
    virtual void RefreshTexts() {}
};
