// Reads arbitrary bytes as the saved form of a forecast (the bytes are the
// data of the one object of an otherwise whole save: tags, kind, flag,
// values, possibly cut short) into a weather and a wind forecast. Whatever
// the bytes, each forecast stays in exactly the list its flag names, a
// refused read leaves the forecast as it was, and a taken one holds only
// numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "fuzz_saved_object.h"
#include "environment/qlr_weathermanager.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kIsland = MakeTypeCode('I', 'S', 'L', 'D');

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, WeatherManager* manager, WeatherManager::Forecast forecast)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_pManager(manager), m_Forecast(forecast)
    {
    }
    void* CreateObject(uint, uint, const char*) override { return this; }
    void RestoreObject(void*, uint, const char*) override
    {
        taken = m_pManager->SerializeForecast(m_Forecast, static_cast<SerializeInputAdapter*>(this));
    }
    bool taken = false;

private:
    WeatherManager* m_pManager;
    WeatherManager::Forecast m_Forecast;
};

struct Snapshot {
    float coef, speed, angle, dirX, dirY;
};

Snapshot Take(const WeatherManager& m, WeatherManager::Forecast f)
{
    const Vector2& d = m.GetCurrentWindDir(f);
    return Snapshot{m.GetCurrentCoef(f), m.GetCurrentWindSpeed(f), m.GetCurrentWindAngle(f), d.x, d.y};
}

bool Same(const Snapshot& a, const Snapshot& b)
{
    return a.coef == b.coef && a.speed == b.speed && a.angle == b.angle && a.dirX == b.dirX && a.dirY == b.dirY;
}

bool Finite(const Snapshot& s)
{
    return std::isfinite(s.coef) && std::isfinite(s.speed) && std::isfinite(s.angle) && std::isfinite(s.dirX) &&
           std::isfinite(s.dirY);
}

// Each forecast in exactly one list, the one its flag names.
void CheckLists(const WeatherManager& m, WeatherManager::Forecast a, WeatherManager::Forecast b)
{
    if (m.GetActiveCount() + m.GetPassiveCount() != 2)
        __builtin_trap();
    for (WeatherManager::Forecast f : {a, b}) {
        uint found = 0;
        for (uint i = 0; i < m.GetActiveCount(); ++i)
            found += m.GetActive(i) == f;
        for (uint i = 0; i < m.GetPassiveCount(); ++i)
            found += m.GetPassive(i) == f;
        if (found != 1)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryBuffer save;
    if (!fuzzsave::WrapAsSavedObject(save, kSave, kIsland, "Island", data, size))
        return 0;

    auto* manager = new WeatherManager();
    WeatherManager::Forecast weather =
        manager->Create(WeatherForecastDesc{5000, 1000, 2000, 1000, 0.5f, 0.5f, 0.2f}, true);
    WeatherManager::Forecast wind = manager->Create(WindForecastDesc{3000, 500, 1000, 500, 0.5f, 0.3f, 0.2f, 10, 4}, false);
    manager->Randomize(weather);
    manager->Randomize(wind);
    for (WeatherManager::Forecast f : {weather, wind}) {
        const Snapshot before = Take(*manager, f);
        save.Seek(0);
        CMemoryInputStream input(&save);
        IStaticBuffer pool(1 << 12, false);
        Reader reader(&input, &pool, manager, f);
        if (!reader.IsValid() || !reader.CreateAllObjects())
            __builtin_trap();
        reader.RestoreAllObjects();
        const Snapshot after = Take(*manager, f);
        if (!reader.taken && !Same(before, after))
            __builtin_trap();
        if (reader.taken && (!Finite(after) || reader.HasReadError()))
            __builtin_trap();
        CheckLists(*manager, weather, wind);
    }
    // The forecasts go on from whatever they took.
    manager->Simulate(1500.0f);
    CheckLists(*manager, weather, wind);
    manager->Release(weather);
    manager->Release(wind);
    manager->Release();
    return 0;
}
