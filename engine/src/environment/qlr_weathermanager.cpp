// The weather manager: the forecast records, their lists, the step with
// its smooth transitions, the renewals that draw new targets, the
// immediate setters and the save-game form of a forecast.
#include "environment/qlr_weathermanager.h"

#include <cmath>
#include <new>

#include "common/qlr_memoryallocator.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "math/qlr_random.h"

namespace qlr {

WeatherManager* g_pWeatherManager = nullptr;

namespace {

constexpr uint FORECAST_LIST_ROOM = 100;
constexpr float FORECAST_MIN_DURATION = 1000.0f;
constexpr float FORECAST_RENEW_AT = 0.0001f;

// What both kinds start with.
struct ForecastHead {
    uint kind;
    bool active;
    float timeLeft;
    float rate;
};

struct WeatherForecast {
    ForecastHead head;
    float from;
    float target;
    float current;
    float meanDuration, durationSpread, meanHold, holdSpread;
    float centre;
    float freeRange; // the description's range minus its minimum step
    float minimumStep;
};

struct WindForecast {
    ForecastHead head;
    float fromAngle, targetAngle;
    float fromSpeed, targetSpeed;
    Vector2 direction;
    float speed;
    float angle;
    float meanDuration, durationSpread, meanHold, holdSpread;
    float centreAngle, maximumDeviation, maximumStep;
    float meanSpeed, speedSpread;
};

ForecastHead* Head(void* forecast)
{
    return static_cast<ForecastHead*>(forecast);
}

WeatherForecast* AsWeather(void* forecast)
{
    return forecast && Head(forecast)->kind == WeatherManager::KIND_WEATHER ? static_cast<WeatherForecast*>(forecast)
                                                                            : nullptr;
}

WindForecast* AsWind(void* forecast)
{
    return forecast && Head(forecast)->kind == WeatherManager::KIND_WIND ? static_cast<WindForecast*>(forecast)
                                                                         : nullptr;
}

// mean ± spread, each step in float.
float SpreadDraw(float mean, float spread)
{
    const float u = NextRandomUnit();
    return mean + (u - 0.5f) * (2.0f * spread);
}

float Clamp(float v, float lo, float hi)
{
    if (v < lo)
        return lo;
    return v > hi ? hi : v;
}

// The lengths of the next hold and transition, shared by both kinds.
void RenewTimes(ForecastHead& head, float meanDuration, float durationSpread, float meanHold, float holdSpread)
{
    float duration = SpreadDraw(meanDuration, durationSpread);
    if (!(duration > FORECAST_MIN_DURATION))
        duration = FORECAST_MIN_DURATION;
    float hold = SpreadDraw(meanHold, holdSpread);
    if (!(hold > 0.0f))
        hold = 0.0f;
    head.timeLeft = hold + duration;
    head.rate = 1.0f / duration;
}

void Renew(WeatherForecast& f)
{
    RenewTimes(f.head, f.meanDuration, f.durationSpread, f.meanHold, f.holdSpread);
    f.from = f.target;
    const float m = (NextRandomUnit() - 0.5f) * (2.0f * f.freeRange);
    const float side = std::signbit(m) ? -1.0f : 1.0f;
    f.target = Clamp(f.centre + m + f.minimumStep * side, 0.0f, 1.0f);
}

void Renew(WindForecast& f)
{
    RenewTimes(f.head, f.meanDuration, f.durationSpread, f.meanHold, f.holdSpread);
    f.fromSpeed = f.targetSpeed;
    f.targetSpeed = SpreadDraw(f.meanSpeed, f.speedSpread);
    f.fromAngle = f.targetAngle;
    float step = (NextRandomUnit() - 0.5f) * (2.0f * f.maximumStep);
    if (double(f.maximumDeviation) < double(float(M_PI))) {
        const float hi = f.centreAngle + f.maximumDeviation;
        const float lo = f.centreAngle - f.maximumDeviation;
        if (f.targetAngle + step > hi)
            step = -step * 0.5f;
        if (lo > f.targetAngle + step)
            step = -step * 0.5f;
        f.targetAngle = Clamp(f.targetAngle + step, lo, hi);
    } else {
        f.targetAngle = f.targetAngle + step;
    }
}

void Renew(void* forecast)
{
    if (WeatherForecast* w = AsWeather(forecast))
        Renew(*w);
    else if (WindForecast* v = AsWind(forecast))
        Renew(*v);
}

void FreeForecast(void* forecast)
{
    g_pSmallBlockAllocator->Free(forecast);
}

} // namespace

WeatherManager::WeatherManager()
{
    m_pLists = new Lists();
    if (m_pLists) {
        m_pLists->active.SetCapacity(FORECAST_LIST_ROOM);
        m_pLists->passive.SetCapacity(FORECAST_LIST_ROOM);
    }
}

WeatherManager::~WeatherManager()
{
    if (m_pLists) {
        const uint active = m_pLists->active.Count();
        const uint passive = m_pLists->passive.Count();
        for (Forecast f : m_pLists->active)
            FreeForecast(f);
        for (Forecast f : m_pLists->passive)
            FreeForecast(f);
        if (active || passive)
            LogSeamF(0, "WeatherManager: Some forecasts were not released (active %d, passive %d)", int(active),
                     int(passive));
        delete m_pLists;
        m_pLists = nullptr;
    }
    if (g_pWeatherManager)
        g_pWeatherManager = nullptr;
}

void WeatherManager::SetCurrent()
{
    g_pWeatherManager = this;
}

void WeatherManager::Append(Forecast forecast, bool active)
{
    if (m_pLists)
        (active ? m_pLists->active : m_pLists->passive).Insert(forecast);
}

bool WeatherManager::Unlist(Forecast forecast)
{
    if (!m_pLists)
        return false;
    Array<Forecast>& list = Head(forecast)->active ? m_pLists->active : m_pLists->passive;
    const int at = list.Find(forecast);
    if (at < 0)
        return false;
    list.RemoveAtSwap(static_cast<uint>(at));
    return true;
}

WeatherManager::Forecast WeatherManager::Create(const WeatherForecastDesc& desc, bool active)
{
    void* memory = g_pSmallBlockAllocator->Alloc(sizeof(WeatherForecast));
    if (!memory)
        return nullptr;
    auto* f = new (memory) WeatherForecast{};
    f->head = ForecastHead{KIND_WEATHER, active, 0.0f, 1.0f};
    f->meanDuration = desc.meanDuration;
    f->durationSpread = desc.durationSpread;
    f->meanHold = desc.meanHold;
    f->holdSpread = desc.holdSpread;
    f->centre = desc.centre;
    f->freeRange = desc.range - desc.minimumStep;
    f->minimumStep = desc.minimumStep;
    Append(f, active);
    return f;
}

WeatherManager::Forecast WeatherManager::Create(const WindForecastDesc& desc, bool active)
{
    void* memory = g_pSmallBlockAllocator->Alloc(sizeof(WindForecast));
    if (!memory)
        return nullptr;
    auto* f = new (memory) WindForecast{};
    f->head = ForecastHead{KIND_WIND, active, 0.0f, 1.0f};
    f->direction = Vector2(0.0f, 0.0f);
    f->meanDuration = desc.meanDuration;
    f->durationSpread = desc.durationSpread;
    f->meanHold = desc.meanHold;
    f->holdSpread = desc.holdSpread;
    f->centreAngle = desc.centreAngle;
    f->maximumDeviation = desc.maximumDeviation;
    f->maximumStep = desc.maximumStep;
    f->meanSpeed = desc.meanSpeed;
    f->speedSpread = desc.speedSpread;
    Append(f, active);
    return f;
}

void WeatherManager::Release(Forecast forecast)
{
    if (forecast && Unlist(forecast))
        FreeForecast(forecast);
}

void WeatherManager::Enable(Forecast forecast, bool active)
{
    if (!forecast || Head(forecast)->active == active || !Unlist(forecast))
        return;
    Head(forecast)->active = active;
    Append(forecast, active);
}

void WeatherManager::Simulate(float dt)
{
    if (!m_pLists)
        return;
    for (Forecast forecast : m_pLists->active) {
        ForecastHead& head = *Head(forecast);
        const float left = head.timeLeft - dt;
        head.timeLeft = left > 0.0f ? left : 0.0f;
        const float c = head.rate * head.timeLeft;
        if (c > 1.0f)
            continue; // holding
        const float g = 3.0f * c * c - 2.0f * c * c * c;
        if (WeatherForecast* w = AsWeather(forecast)) {
            w->current = w->target + g * (w->from - w->target);
        } else if (WindForecast* v = AsWind(forecast)) {
            v->speed = v->targetSpeed + g * (v->fromSpeed - v->targetSpeed);
            v->angle = v->targetAngle + g * (v->fromAngle - v->targetAngle);
            v->direction = Vector2(std::cos(v->angle), std::sin(v->angle));
        }
        if (head.timeLeft <= FORECAST_RENEW_AT)
            Renew(forecast);
    }
}

void WeatherManager::Randomize(Forecast forecast)
{
    if (WeatherForecast* w = AsWeather(forecast)) {
        Renew(*w);
        Renew(*w);
        w->current = w->from;
    } else if (WindForecast* v = AsWind(forecast)) {
        Renew(*v);
        Renew(*v);
        v->speed = v->fromSpeed;
        v->angle = v->fromAngle;
        v->direction = Vector2(std::cos(v->angle), std::sin(v->angle));
    }
}

void WeatherManager::SetImmTime(Forecast forecast, float duration, float hold)
{
    if (!forecast)
        return;
    ForecastHead& head = *Head(forecast);
    head.timeLeft = duration + hold;
    head.rate = duration < 0.1f ? 1.0f : 1.0f / duration;
}

void WeatherManager::SetImmWeatherCoef(Forecast forecast, float value, float target)
{
    WeatherForecast* w = AsWeather(forecast);
    if (!w)
        return;
    const float lo = w->centre - w->minimumStep - w->freeRange;
    const float hi = w->minimumStep + w->centre + w->freeRange;
    w->target = Clamp(target, lo, hi);
    w->from = w->current = Clamp(value, lo, hi);
}

void WeatherManager::SetImmWind(Forecast forecast, float angle, float targetAngle, float targetSpeed, float speed)
{
    SetImmWindAngle(forecast, angle, targetAngle);
    SetImmWind(forecast, targetSpeed, speed);
}

void WeatherManager::SetImmWindAngle(Forecast forecast, float angle, float targetAngle)
{
    if (WindForecast* v = AsWind(forecast)) {
        v->fromAngle = v->angle = angle;
        v->targetAngle = targetAngle;
    }
}

void WeatherManager::SetImmWind(Forecast forecast, float targetSpeed, float speed)
{
    if (WindForecast* v = AsWind(forecast)) {
        v->targetSpeed = targetSpeed;
        v->fromSpeed = v->speed = speed;
    }
}

float WeatherManager::GetCurrentCoef(Forecast forecast) const
{
    const WeatherForecast* w = AsWeather(forecast);
    return w ? w->current : 0.0f;
}

float WeatherManager::GetCurrentWindSpeed(Forecast forecast) const
{
    const WindForecast* v = AsWind(forecast);
    return v ? v->speed : 0.0f;
}

const Vector2& WeatherManager::GetCurrentWindDir(Forecast forecast) const
{
    static const Vector2 none(0.0f, 0.0f);
    const WindForecast* v = AsWind(forecast);
    return v ? v->direction : none;
}

float WeatherManager::GetCurrentWindAngle(Forecast forecast) const
{
    const WindForecast* v = AsWind(forecast);
    return v ? v->angle : 0.0f;
}

void WeatherManager::SerializeForecast(Forecast forecast, SerializeOutputAdapter* out)
{
    if (!out)
        return;
    if (const WeatherForecast* w = AsWeather(forecast)) {
        out->WriteUInt32(w->head.kind);
        out->WriteBool(w->head.active);
        for (float v : {w->head.timeLeft, w->head.rate, w->from, w->target, w->current})
            out->WriteFloat(v);
    } else if (const WindForecast* v = AsWind(forecast)) {
        out->WriteUInt32(v->head.kind);
        out->WriteBool(v->head.active);
        for (float x : {v->head.timeLeft, v->head.rate, v->fromAngle, v->targetAngle, v->fromSpeed, v->targetSpeed})
            out->WriteFloat(x);
        out->WriteVector2(v->direction);
        out->WriteFloat(v->speed);
        out->WriteFloat(v->angle);
    }
}

bool WeatherManager::SerializeForecast(Forecast forecast, SerializeInputAdapter* in)
{
    if (!in || !forecast)
        return false;
    const uint kind = Head(forecast)->kind;
    if (kind != KIND_WEATHER && kind != KIND_WIND)
        return false;
    // Everything goes into temporaries first: the record is taken only
    // when it is whole, of the forecast's kind and made of numbers.
    bool good = !in->HasReadError();
    const auto expect = [&](int tag) {
        if (good && in->PeekTag() != tag)
            good = false;
        return good;
    };
    uint readKind = 0;
    bool active = false;
    if (expect(ST_UINT32))
        readKind = in->ReadUInt32();
    good = good && readKind == kind;
    if (expect(ST_BOOL))
        active = in->ReadBool();
    const uint floats = kind == KIND_WEATHER ? 5 : 6;
    float values[8] = {};
    for (uint i = 0; i < floats && expect(ST_FLOAT); ++i)
        values[i] = in->ReadFloat();
    Vector2 direction(0.0f, 0.0f);
    if (kind == KIND_WIND) {
        if (expect(ST_VECTOR2))
            in->ReadVector2(direction);
        for (uint i = 6; i < 8 && expect(ST_FLOAT); ++i)
            values[i] = in->ReadFloat();
    }
    good = good && !in->HasReadError() && std::isfinite(direction.x) && std::isfinite(direction.y);
    for (float v : values)
        good = good && std::isfinite(v);
    if (!good) {
        in->SetReadError();
        return false;
    }

    ForecastHead& head = *Head(forecast);
    head.timeLeft = values[0];
    head.rate = values[1];
    if (WeatherForecast* w = AsWeather(forecast)) {
        w->from = values[2];
        w->target = values[3];
        w->current = values[4];
    } else if (WindForecast* v = AsWind(forecast)) {
        v->fromAngle = values[2];
        v->targetAngle = values[3];
        v->fromSpeed = values[4];
        v->targetSpeed = values[5];
        v->direction = direction;
        v->speed = values[6];
        v->angle = values[7];
    }
    Enable(forecast, active);
    return true;
}

} // namespace qlr
