// What the strategic map's entities read of the game's clocks: the
// strategic time factor (the controlled side's strategy speed times the
// time warp's factor) that turns the radar sweeps, and the HUD frame's
// blink value that the island flashes blend with. The game's set-up
// chooses the side that answers; while none is chosen the factor and the
// blink value are 1.
#pragma once

namespace strategymap {

class MapClock {
public:
    virtual ~MapClock() = default;
    virtual float GetStrategicTimeFactor() const = 0;
    virtual float GetBlinkValue() const = 0;

    // Null: the neutral answers.
    static void Choose(const MapClock* clock);
    static const MapClock* Get();
    static float TimeFactor();
    static float BlinkValue();
};

} // namespace strategymap
