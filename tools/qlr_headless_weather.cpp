#include "qlr_headless_scenes.h"

#include <cmath>

#include "environment/qlr_weathermanager.h"
#include "shell/qlr_log.h"

using namespace qlr;

namespace headless {

// The weather manager as the game runs it: inserted into the engine (which
// makes it the current one), one weather and one wind forecast randomised
// and advanced for 600 frames of a sixtieth of a second in milliseconds,
// their last values logged, then released and the manager removed.
int RunWeather(WinEngine* engine)
{
    auto* weather = new WeatherManager();
    if (!engine->InsertModule(weather) || g_pWeatherManager != weather) {
        weather->Release();
        return Fail("inserting the weather manager");
    }
    WeatherManager::Forecast sky =
        weather->Create(WeatherForecastDesc{8000, 4000, 3000, 2000, 0.5f, 0.5f, 0.2f}, true);
    WeatherManager::Forecast wind =
        weather->Create(WindForecastDesc{6000, 2000, 2000, 1000, 0.8f, 0.6f, 0.5f, 9.0f, 3.0f}, true);
    int result = 0;
    if (!sky || !wind)
        result = Fail("creating the forecasts");
    if (result == 0) {
        weather->Randomize(sky);
        weather->Randomize(wind);
        for (int frame = 0; frame < 600; ++frame)
            weather->Simulate(1000.0f / 60.0f);
        const float coef = weather->GetCurrentCoef(sky);
        const float angle = weather->GetCurrentWindAngle(wind);
        const float speed = weather->GetCurrentWindSpeed(wind);
        LogF(0, "weather: 600 frames, weather %.3f, wind angle %.3f, speed %.2f", double(coef), double(angle),
             double(speed));
        if (!(coef >= 0.0f && coef <= 1.0f) || !(angle >= 0.2f && angle <= 1.4f) || !std::isfinite(speed))
            result = Fail("the forecasts' values");
    }
    weather->Release(sky);
    weather->Release(wind);
    engine->RemoveModule(weather);
    weather->Release();
    return result;
}

} // namespace headless
