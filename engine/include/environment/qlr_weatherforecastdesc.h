// The description of a weather forecast: how long its transitions and
// holds last (a mean and a spread each, in the caller's time unit) and the
// band its weather coefficient is drawn from: centre ± range, never closer
// to the centre than the minimum step.
#pragma once

namespace qlr {

struct WeatherForecastDesc {
    float meanDuration;
    float durationSpread;
    float meanHold;
    float holdSpread;
    float centre;
    float range;
    float minimumStep;
};

} // namespace qlr
