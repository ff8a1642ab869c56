// The weather manager: the engine module that lets weather change by itself
// over time. It keeps forecasts, each a slowly varying random quantity: a
// weather forecast holds a weather coefficient (0 fair, 1 stormy), a wind
// forecast a wind angle, speed and direction. A forecast alternates a hold,
// in which its value stays put, with a smooth transition to a target drawn
// within the limits of its description; both last a random time. The
// manager only computes these values; the game applies them.
//
// Forecasts are handed out as opaque handles. Time is in the caller's unit
// (the game passes milliseconds, so the shortest transition, 1000, is one
// second); angles are radians, angle a pointing along (cos a, sin a).
// Random draws come from the engine's shared generator. Main thread only.
#pragma once
#include "common/qlr_containers.h"
#include "core/qlr_module.h"
#include "environment/qlr_weatherforecastdesc.h"
#include "environment/qlr_windforecastdesc.h"
#include "math/qlr_vector.h"

namespace qlr {

class SerializeInputAdapter;
class SerializeOutputAdapter;

class QLR_API WeatherManager : public Module {
    QLR_TYPE_INFO(WeatherManager, Module, MODULE_WEATHERMANAGER)
public:
    using Forecast = void*;
    // The kinds a forecast record starts with.
    static constexpr uint KIND_WEATHER = 1;
    static constexpr uint KIND_WIND = 2;

    WeatherManager();
    // The forecast lists are the manager's own: a copy would free them twice.
    WeatherManager(const WeatherManager&) = delete;
    WeatherManager& operator=(const WeatherManager&) = delete;

    // Makes this the current weather manager (g_pWeatherManager).
    void SetCurrent() override;

    // A new forecast in the active or the passive list; null when memory
    // refuses one.
    Forecast Create(const WeatherForecastDesc& desc, bool active);
    Forecast Create(const WindForecastDesc& desc, bool active);
    // The manager's own reference count.
    using Item::Release;
    // Removes the forecast from its list and frees it; nothing for null or a
    // forecast not in the list its flag names.
    void Release(Forecast forecast);
    // Moves the forecast to the other list when the flag changes; nothing for
    // null or a forecast not in the list its flag names.
    void Enable(Forecast forecast, bool active);
    // Advances every active forecast by dt.
    void Simulate(float dt);
    // Restarts the forecast from random values: it holds at a new value, then
    // moves to another.
    void Randomize(Forecast forecast);

    // The forecast holds for `hold`, then reaches its target over `duration`.
    void SetImmTime(Forecast forecast, float duration, float hold);
    // Weather: the present value and the target, each clamped to centre ±
    // range.
    void SetImmWeatherCoef(Forecast forecast, float value, float target);
    // Wind: the present angle and speed and their targets; the direction
    // follows the angle at the next transition step.
    void SetImmWind(Forecast forecast, float angle, float targetAngle, float targetSpeed, float speed);
    void SetImmWindAngle(Forecast forecast, float angle, float targetAngle);
    void SetImmWind(Forecast forecast, float targetSpeed, float speed);

    // The present values; 0 (or a zero direction) for a forecast of the other
    // kind.
    float GetCurrentCoef(Forecast forecast) const;
    float GetCurrentWindSpeed(Forecast forecast) const;
    const Vector2& GetCurrentWindDir(Forecast forecast) const;
    float GetCurrentWindAngle(Forecast forecast) const;

    // Writes the forecast's present state: 7 values for weather (kind, flag,
    // 5 floats), 11 for wind (kind, flag, 6 floats, the direction, 2 floats).
    void SerializeForecast(Forecast forecast, SerializeOutputAdapter* out);
    // Reads that state back into a forecast of the same kind. A record of
    // another kind or layout, a cut record or a value that is no finite
    // number leaves the forecast as it was, marks the read as failed and
    // answers false; a differing active flag moves the forecast to its list.
    bool SerializeForecast(Forecast forecast, SerializeInputAdapter* in);

    uint GetActiveCount() const { return m_pLists ? m_pLists->active.Count() : 0; }
    uint GetPassiveCount() const { return m_pLists ? m_pLists->passive.Count() : 0; }
    Forecast GetActive(uint i) const { return m_pLists->active[i]; }
    Forecast GetPassive(uint i) const { return m_pLists->passive[i]; }

protected:
    // Frees every forecast still held, naming their counts, and stops being
    // the current manager.
    ~WeatherManager() override;

private:
    struct Lists {
        Array<Forecast> active;
        Array<Forecast> passive;
    };
    void Append(Forecast forecast, bool active);
    // Removes the forecast from the list its flag names; false when it is not
    // there.
    bool Unlist(Forecast forecast);

    Lists* m_pLists = nullptr;
};

// The current weather manager, or null.
QLR_API extern WeatherManager* g_pWeatherManager;

} // namespace qlr
