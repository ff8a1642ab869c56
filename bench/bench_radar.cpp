// One frame of the HUD's radar over 500 markers, 150 of them enemy
// characters crowding in small clusters on screen: the detection (which
// markers lie within the local unit's radar range, which are sighted, how
// strongly each is drawn) and the overlay's grouping of the characters, as
// the HUD step runs them, against the same work done with Boost.Geometry's
// rtree (the range query and the neighbour query) and Boost.Graph's
// connected_components (the groups), in microseconds per frame (the ratio
// is ours over the peer's). Both sides must find the same sighted markers
// and the same number of groups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>

#include "ZeveDed/HUD/HudMarkerHost.h"
#include "ZeveDed/HUD/HudMarkerOverlay.h"
#include "ZeveDed/HUD/HudRadarServices.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "ZeveDed/HUD/HudView.h"
#include "ZeveDed/HUD/Radar.h"
#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_entity.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BValue = std::pair<BPoint, unsigned>;

constexpr unsigned kMarkers = 500;
constexpr unsigned kCharacters = 150;
constexpr float kRange = 4000.0f;

unsigned g_radarSeed = 97531;
float NextRadar()
{
    g_radarSeed = g_radarSeed * 1103515245u + 12345u;
    return static_cast<float>((g_radarSeed >> 8) & 0xFFFFu) / 65536.0f;
}

struct Subject {
    qlr::Vector3 position;
    qlr::Vector3 screen;
    int owner;
    bool character;
};

// The game as the radar asks it, from a table by serial.
class BenchGame : public HudMarkerHost, public HudRadarServices, public HudView {
public:
    std::unordered_map<unsigned, Subject> subjects;
    qlr::Entity* local = nullptr;
    const Subject* Of(const qlr::Entity* e) const
    {
        auto found = e ? subjects.find(e->GetSerial()) : subjects.end();
        return found == subjects.end() ? nullptr : &found->second;
    }
    Side GetOwnerSide(const qlr::Entity* e) const override
    {
        const Subject* s = Of(e);
        return !s ? SIDE_NONE : s->owner == 1 ? SIDE_LOCAL : SIDE_OTHER;
    }
    bool IsStatic(const qlr::Entity*) const override { return false; }
    qlr::Vector3 GetHudPoint(const qlr::Entity* e) const override { return Of(e) ? Of(e)->screen : qlr::Vector3(); }
    qlr::IWidgetManager* GetWidgets() override { return nullptr; }
    qlr::Widget* GetMarkerParent() override { return nullptr; }
    void SetRadarIcon(qlr::Entity*, bool) override {}
    bool HasRadarIcon(const qlr::Entity*) const override { return false; }

    bool IsActive() const override { return true; }
    bool IsMapShown() const override { return false; }
    qlr::Entity* GetCurrentUnit() const override { return local; }
    qlr::Entity* GetControlledEntity() const override { return local; }
    qlr::Vector3 GetPosition(const qlr::Entity* e) const override { return Of(e) ? Of(e)->position : qlr::Vector3(); }
    Bounds GetBounds(const qlr::Entity* e) const override
    {
        Bounds b;
        b.min = b.max = GetPosition(e);
        return b;
    }
    float GetHeading(const qlr::Entity*) const override { return 0.0f; }
    float GetRadarRange(const qlr::Entity* e) const override { return e == local ? kRange : 0.0f; }
    float GetHealth(const qlr::Entity*) const override { return 1.0f; }
    bool HasAI(const qlr::Entity*) const override { return true; }
    bool Tracks(const qlr::Entity*, const qlr::Entity*) const override { return false; }
    bool IsHostile(const qlr::Entity* w, const qlr::Entity* e) const override
    {
        return Of(w) && Of(e) && Of(w)->owner != Of(e)->owner;
    }
    int GetOwnerId(const qlr::Entity* e) const override { return Of(e) ? Of(e)->owner : -1; }
    bool IsActiveOpponent(const qlr::Entity*) const override { return true; }
    int GetBuildingState(const qlr::Entity*) const override { return -1; }
    bool IsHiddenFromRadar(const qlr::Entity*) const override { return false; }
    void OnSighted(qlr::Entity*) override {}
    bool HasHudMarker(const qlr::Entity*) const override { return true; }
    bool IsCarrierUnit(const qlr::Entity*) const override { return false; }
    bool IsNavalVehicle(const qlr::Entity*) const override { return false; }
    bool IsCharacter(const qlr::Entity* e) const override { return Of(e) && Of(e)->character; }
    bool IsRizir(const qlr::Entity*) const override { return false; }
    int GetCarrierSlot(const qlr::Entity*) const override { return -1; }
    std::string GetRadarImage(const qlr::Entity*) const override { return std::string(); }
    qlr::Entity* GetLockCandidate() const override { return nullptr; }
    qlr::Entity* GetLockTarget(bool& complete) const override
    {
        complete = false;
        return nullptr;
    }
    bool IsWithinWeaponReach(const qlr::Entity*) const override { return false; }
    ArcState GetArcState() const override { return ArcState(); }

    bool HasCamera() const override { return true; }
    qlr::Vector3 ProjectPoint(const qlr::Vector3& p) const override { return p; }
    qlr::Vector3 GetCameraPosition() const override { return qlr::Vector3(0, 0, 0); }
    qlr::Vector3 GetCameraAxis() const override { return qlr::Vector3(1, 0, 0); }
    float GetScreenWidth() const override { return 1280.0f; }
    float GetScreenHeight() const override { return 720.0f; }
    float HUnscale(float x) const override { return x; }
    float VUnscale(float y) const override { return y; }
    float GetWorkspaceWidth() const override { return 1280.0f; }
    float GetTimeSlice() const override { return 0.016f; }
    float GetStereoScreenDistance() const override { return 0.0f; }
};

// Entities are made in a script context's memory.
struct ScriptScope {
    qlr::StaticBuffer* pool = qlr::CreateStaticBuffer(1 << 20, 0);
    qlr::ScriptContext* context = new qlr::ScriptContext(pool);
    ScriptScope()
    {
        qlr::ScriptContext::m_pCurrent = context;
        qlr::g_pStatic = pool;
    }
};

struct RadarScene {
    ScriptScope scope;
    BenchGame game;
    qlr::Entity local;
    std::vector<std::unique_ptr<qlr::Entity>> entities;
    std::vector<std::unique_ptr<HudTargetMarker>> markers;
    std::vector<HudTargetMarker*> list;
    std::vector<qlr::Entity*> own;
    HudMarkerOverlay overlay;
    std::unique_ptr<Radar> radar;

    RadarScene()
    {
        game.local = &local;
        game.subjects[local.GetSerial()] = Subject{qlr::Vector3(0, 0, 0), qlr::Vector3(640, 360, 0.5f), 1, false};
        own.push_back(&local);
        for (unsigned i = 0; i < kMarkers; ++i) {
            entities.push_back(std::make_unique<qlr::Entity>());
            Subject s;
            const bool character = i < kCharacters;
            s.character = character;
            s.owner = character ? 2 + static_cast<int>(i % 2) : 2;
            s.position = qlr::Vector3((NextRadar() - 0.5f) * 2.0f * kRange * 1.3f,
                                      (NextRadar() - 0.5f) * 2.0f * kRange * 1.3f, 0.0f);
            if (character) {
                // Clusters of five around twenty-odd centres on screen.
                const unsigned cluster = i / 5;
                const float cx = 80.0f + static_cast<float>((cluster * 97) % 1120);
                const float cy = 60.0f + static_cast<float>((cluster * 53) % 600);
                s.screen = qlr::Vector3(cx + NextRadar() * 50.0f, cy + NextRadar() * 50.0f, 0.5f);
                s.position = qlr::Vector3((NextRadar() - 0.5f) * kRange, (NextRadar() - 0.5f) * kRange, 0.0f);
            } else {
                s.screen = qlr::Vector3(NextRadar() * 1280.0f, NextRadar() * 720.0f, 0.5f);
            }
            game.subjects[entities.back()->GetSerial()] = s;
            markers.push_back(std::make_unique<HudTargetMarker>(entities.back().get(), &game));
            markers.back()->SetFlag(HudEntityMarker::OVERLAY_OPTION, true);
            list.push_back(markers.back().get());
        }
        overlay.SetContext(&game, &game, &game);
        radar = std::make_unique<Radar>(&game, &game);
    }
    ~RadarScene()
    {
        for (HudTargetMarker* m : list)
            overlay.RemoveMarker(m);
    }
    // One frame as the HUD step runs it; answers the groups made.
    std::size_t Frame()
    {
        radar->Step(list, own, overlay);
        overlay.StepTransitions(1.0f);
        return overlay.GetGroupCount();
    }
};

RadarScene& Scene()
{
    static RadarScene scene;
    return scene;
}

struct PeerResult {
    std::size_t sighted = 0;
    std::size_t groups = 0;
};

// The same frame with the rtree and the graph library: the markers within
// the range (a box query, then the circle), sighted by hostility; then the
// on-screen characters with strength, their neighbours within 65 pixels of
// the same owner (a box query), and the components of two or more.
PeerResult PeerFrame(const RadarScene& s)
{
    PeerResult result;
    std::vector<BValue> values;
    values.reserve(s.entities.size());
    for (unsigned i = 0; i < s.entities.size(); ++i) {
        const Subject& sub = *s.game.Of(s.entities[i].get());
        values.emplace_back(BPoint(sub.position.x, sub.position.y), i);
    }
    bgi::rtree<BValue, bgi::quadratic<16>> world(values.begin(), values.end());
    std::vector<BValue> found;
    world.query(bgi::intersects(BBox(BPoint(-kRange, -kRange), BPoint(kRange, kRange))), std::back_inserter(found));
    std::vector<unsigned> onScreen;
    for (const BValue& v : found) {
        const Subject& sub = *s.game.Of(s.entities[v.second].get());
        const float d = std::sqrt(sub.position.x * sub.position.x + sub.position.y * sub.position.y);
        if (d > kRange || sub.owner == 1)
            continue;
        ++result.sighted;
        const float strength = Radar::Strength(d / kRange);
        if (sub.character && strength > 0.0f && sub.screen.z <= 1.0f && sub.screen.x >= 0 && sub.screen.x <= 1280 &&
            sub.screen.y >= 0 && sub.screen.y <= 720)
            onScreen.push_back(v.second);
    }
    std::vector<BValue> screen;
    for (unsigned k = 0; k < onScreen.size(); ++k) {
        const Subject& sub = *s.game.Of(s.entities[onScreen[k]].get());
        screen.emplace_back(BPoint(sub.screen.x, sub.screen.y), k);
    }
    bgi::rtree<BValue, bgi::quadratic<16>> tree(screen.begin(), screen.end());
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
    Graph graph(onScreen.size());
    std::vector<BValue> near;
    for (unsigned k = 0; k < onScreen.size(); ++k) {
        const Subject& a = *s.game.Of(s.entities[onScreen[k]].get());
        near.clear();
        tree.query(bgi::intersects(BBox(BPoint(a.screen.x - 65.0f, a.screen.y - 65.0f),
                                        BPoint(a.screen.x + 65.0f, a.screen.y + 65.0f))),
                   std::back_inserter(near));
        for (const BValue& n : near)
            if (n.second > k && s.game.Of(s.entities[onScreen[n.second]].get())->owner == a.owner)
                boost::add_edge(k, n.second, graph);
    }
    std::vector<int> component(onScreen.size());
    const int count = onScreen.empty() ? 0 : boost::connected_components(graph, component.data());
    std::vector<int> sizes(static_cast<std::size_t>(count), 0);
    for (int c : component)
        ++sizes[static_cast<std::size_t>(c)];
    result.groups = static_cast<std::size_t>(std::count_if(sizes.begin(), sizes.end(), [](int n) { return n > 1; }));
    result.groups = std::min<std::size_t>(result.groups, HudMarkerOverlay::GROUP_COUNT);
    return result;
}

void BM_RadarFrame_ours(benchmark::State& state)
{
    RadarScene& s = Scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Frame());
    state.SetItemsProcessed(state.iterations());
}

void BM_RadarFrame_boost(benchmark::State& state)
{
    const RadarScene& s = Scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerFrame(s));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RadarFrame_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RadarFrame_boost)->Unit(benchmark::kMicrosecond);

bool SidesAgree()
{
    RadarScene& s = Scene();
    const std::size_t groups = s.Frame();
    const std::size_t sighted = s.radar->GetCounts().sighted;
    const PeerResult peer = PeerFrame(s);
    std::printf("radar frame: %u markers, %u characters; sighted ours %zu, peer %zu; groups ours %zu, peer %zu\n",
                kMarkers, kCharacters, sighted, peer.sighted, groups, peer.groups);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        s.Frame();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("radar frame: %.1f us per frame (ours, 100 frames)\n", us / 100.0);
    return sighted == peer.sighted && groups == peer.groups;
}

} // namespace

int main(int argc, char** argv)
{
    if (!SidesAgree()) {
        std::fprintf(stderr, "bench_radar: the two sides disagree on the sighted markers or the groups\n");
        return 1;
    }
    const std::vector<RatioPair> pairs = {
        {"radar detection and overlay grouping, 500 markers / 150 characters, HUD step / Boost rtree + "
         "connected_components",
         "BM_RadarFrame_ours", "BM_RadarFrame_boost", 1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
