// The description of a wind forecast: how long its transitions and holds
// last (a mean and a spread each, in the caller's time unit), the band its
// angle keeps to (centre ± maximum deviation, radians; pi or more leaves it
// unbounded), the largest turn of one transition, and its speed (a mean and
// a spread).
#pragma once

namespace qlr {

struct WindForecastDesc {
    float meanDuration;
    float durationSpread;
    float meanHold;
    float holdSpread;
    float centreAngle;
    float maximumDeviation;
    float maximumStep;
    float meanSpeed;
    float speedSpread;
};

} // namespace qlr
