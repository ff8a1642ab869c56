// Reads arbitrary bytes as the strategic map's route and marker records
// inside a save: the first byte picks the record (by its remainder of 3: 0
// a route follower's, 1 a bare route's, 2 a marker's), the rest is a save
// whose objects of the tag "ROUT" are read as that record. A refused record
// leaves the object as a new one is; a read one holds finite values (a
// marker's kind from its table, its alphas 0..1), answers positions and
// headings at any fraction, takes follower steps (a marker its fades and
// updates) without leaving finite values, and saves to bytes that read
// back and save the same.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/mapsave).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/StrategyMap/Exquisite.h"
#include "ZeveDed/StrategyMap/RouteFollower.h"
#include "ZeveDed/StrategyMap/RouteVehicle.h"
#include "ZeveDed/StrategyMap/StrategicRoute.h"
#include "datalib/generated/TemplateRecords.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "math/qlr_matrix.h"

using namespace qlr;
using strategymap::RouteFollower;
using strategymap::StrategicRoute;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kRoute = MakeTypeCode('R', 'O', 'U', 'T');

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class Ship : public strategymap::RouteVehicle {
public:
    AngleValue& GetRouteHeading() override { return heading; }
    bool IsSailingSlow() const override { return false; }
    void ReportRouteSpeed(float speed) override
    {
        if (!std::isfinite(speed) || speed < 0.0f)
            __builtin_trap();
    }
    Vector3 GetRouteMapPosition() const override { return Vector3(1.0f, 2.0f, 0.0f); }
    AngleValue heading;
};

const CNavalVehicleTemplate& Row()
{
    static const CNavalVehicleTemplate row = [] {
        CNavalVehicleTemplate r{};
        r.Speed = 120.0f;
        r.SlowSpeed = 40.0f;
        r.Acc = 30.0f;
        r.Dcc = 50.0f;
        return r;
    }();
    return row;
}

bool SameAsNew(const StrategicRoute& route)
{
    return route.GetControlCount() == 0 && route.GetControlCapacity() == 0 && route.GetSampleCount() == 0 &&
           route.GetCurrentSample() == 0 && route.GetLength() == 0.0f && !route.IsBuilt();
}

void CheckRoute(StrategicRoute& route)
{
    if (!std::isfinite(route.GetLength()) || route.GetControlCount() > route.GetControlCapacity())
        __builtin_trap();
    for (float f : {-1.0f, 0.0f, 0.37f, 0.999f, 1.0f, 5.0f, NAN}) {
        if (!Finite(route.PositionAt(f)) || !std::isfinite(route.HeadingAt(f)))
            __builtin_trap();
        if (route.GetSampleCount() > 0 &&
            (route.GetCurrentSample() < 0 || route.GetCurrentSample() >= route.GetSampleCount()))
            __builtin_trap();
    }
}

// The records the first byte picks.
enum Mode { ModeFollower = 0, ModeRoute = 1, ModeMarker = 2 };

// One record of any kind, held for one input.
struct Held {
    int mode = ModeFollower;
    RouteFollower route;
    StrategicRoute bare;
    std::unique_ptr<game::Exquisite> marker = std::make_unique<game::Exquisite>(nullptr, nullptr);
    bool refused = false;

    void Write(SerializeOutputAdapter& out) const
    {
        if (mode == ModeFollower)
            route.Write(out);
        else if (mode == ModeRoute)
            bare.Write(out);
        else
            marker->WriteRecord(out);
    }
    bool Read(SerializeInputAdapter& in)
    {
        if (mode == ModeFollower)
            return route.Read(in);
        return mode == ModeRoute ? bare.Read(in) : marker->ReadRecord(in);
    }
};

// A marker as a new one is, as far as its record shows.
bool SameAsNew(const game::Exquisite& m)
{
    const Vector3& p = m.GetPosition();
    return m.GetKind() == game::Exquisite::KindVehicle && m.GetMarkerFlags() == 0 && p.x == 0.0f && p.y == 0.0f &&
           p.z == 0.0f && m.GetState() == (game::Exquisite::StateWanted | game::Exquisite::StateEnabled) &&
           m.GetHeading() == 0.0f && m.GetScale() == 1.0f && m.GetAlpha() == 0.0f && m.GetTargetAlpha() == 0.0f;
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Held& held)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_held(held)
    {
    }
    // One record an input; further objects are passed over.
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != kRoute || m_made)
            return nullptr;
        m_made = true;
        return &m_held;
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (object != &m_held)
            return;
        const bool read = m_held.Read(*this);
        m_held.refused = m_held.refused || !read;
        if (!read) {
            const bool unchanged =
                m_held.mode == ModeFollower
                    ? SameAsNew(m_held.route.GetRoute()) && m_held.route.GetProgress() == 0.0f &&
                          m_held.route.GetSpeed() == 0.0f && m_held.route.GetHeading() == 0.0f
                    : (m_held.mode == ModeRoute ? SameAsNew(m_held.bare) : SameAsNew(*m_held.marker));
            if (!unchanged)
                __builtin_trap();
        }
    }
    bool Refused() const { return m_held.refused; }

private:
    Held& m_held;
    bool m_made = false;
};

std::vector<uint8_t> Save(const Held& held)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(kRoute, "RouteRecord", &held);
        held.Write(out);
        out.EndObject();
    });
}

void Exercise(Held& held)
{
    if (held.mode == ModeMarker) {
        game::Exquisite& marker = *held.marker;
        if (marker.GetKind() < 0 || marker.GetKind() > game::Exquisite::KindIsland ||
            !(marker.GetAlpha() >= 0.0f && marker.GetAlpha() <= 1.0f) || !Finite(marker.GetPosition()))
            __builtin_trap();
        for (int i = 0; i < 4; ++i) {
            marker.SetShown(i % 2 == 0);
            marker.FadeStep(0.3f);
            marker.Update(0.5f, 0.5f, 0.5f, 1.5f, i == 0);
            marker.IsUnderCursor(Vector2(0.0f, 0.0f));
            if (!(marker.GetAlpha() >= 0.0f && marker.GetAlpha() <= 1.0f) || !Finite(marker.IGetTranslation()))
                __builtin_trap();
        }
        return;
    }
    if (held.mode == ModeRoute) {
        CheckRoute(held.bare);
        return;
    }
    CheckRoute(held.route.GetRoute());
    RouteFollower& follower = held.route;
    follower.SetRecord(&Row());
    Ship ship;
    Matrix43 out(true);
    for (int i = 0; i < 8 && follower.GetRoute().GetControlCount() > 0; ++i) {
        follower.Advance(out, ship, 0.25f, 1.0f);
        for (const Vector3& row : out.m)
            if (!Finite(row))
                __builtin_trap();
        if (!std::isfinite(follower.GetProgress()) || !std::isfinite(follower.GetSpeed()))
            __builtin_trap();
    }
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    Held empty;
    inputs.push_back(fuzzsave::WithMode(ModeFollower, Save(empty)));
    Held moving;
    moving.route.SetRecord(&Row());
    moving.route.Reserve(4);
    for (const Vector3& p : {Vector3(0.0f, 0.0f, 0.0f), Vector3(400.0f, 0.0f, 0.0f), Vector3(400.0f, 300.0f, 0.0f)})
        moving.route.GetRoute().AddControlPoint(p);
    moving.route.GetRoute().Build();
    Ship ship;
    Matrix43 out(true);
    for (int i = 0; i < 6; ++i)
        moving.route.Advance(out, ship, 0.5f, 1.0f);
    inputs.push_back(fuzzsave::WithMode(ModeFollower, Save(moving)));
    Held bare;
    bare.mode = ModeRoute;
    bare.bare.Reserve(2);
    bare.bare.AddControlPoint(Vector3(10.0f, 10.0f, 0.0f));
    bare.bare.AddControlPoint(Vector3(-90.0f, 10.0f, 0.0f));
    bare.bare.Build();
    inputs.push_back(fuzzsave::WithMode(ModeRoute, Save(bare)));
    Held marker;
    marker.mode = ModeMarker;
    game::Exquisite& m = *marker.marker;
    m.SetKind(game::Exquisite::KindIsland);
    m.SetMarkerFlags(game::Exquisite::FlagKeepOrientation | game::Exquisite::FlagIslandTelemetry);
    m.SetPosition3D(Vector3(120.0f, -64.0f, 0.0f));
    m.Update(1.0f, 1.0f, 1.0f, 2.0f, true);
    m.SetShown(true);
    m.FadeStep(0.25f);
    inputs.push_back(fuzzsave::WithMode(ModeMarker, Save(marker)));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A marker is an entity: it is made in a script context of its own.
    fuzzsave::UseRecordContext({"RouteRecord"});
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    auto load = [mode](const uint8_t* bytes, size_t n, Held& held) {
        held.mode = mode;
        return fuzzsave::LoadWhole<Reader>(bytes, n, held);
    };
    fuzzsave::CheckRoundTrip<Held>(data + 1, size - 1, load, Save);
    Held held;
    if (load(data + 1, size - 1, held))
        Exercise(held);
    return 0;
}
