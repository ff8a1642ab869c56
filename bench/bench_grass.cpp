// A frame of a terrain's grass: the cache of 13 x 13 blocks around the
// camera (r = 6) holding 121 clusters a block, some 20,000 clusters culled
// against the far distance and the view's planes, and the visible ones (some
// 3,500 in the quarter circle ahead of the eye) submitted with their corner
// winds and lights to a pipeline that only counts them. No packaged library draws this grass, so there is no peer:
// the figure is the time per frame, aimed below 1 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_common.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_terraingenmaterial.h"
#include "math/qlr_viewfrustum.h"
#include "render/qlr_irenderer.h"
#include "support/render_fixture.h"
#include "terrain/qlr_grassblockcache.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialclass.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainquadmaterial.h"
#include "terrain/qlr_terrainrendersink.h"

using namespace qlr;

namespace {

constexpr uint kBlocks = 13;

class CountingSink : public TerrainRenderSink {
public:
    bool BeginObject(VObjectOwner*) override { return true; }
    void EndObject() override {}
    void* BeginMesh(int, Material*, const TerrainMeshDesc&) override { return &meshes; }
    void InsertToAmbientSet(void*) override { ++meshes; }
    void InsertToAmbientDepthSet(void*) override {}
    int InsertLight(TerrainLight*) override { return 0; }
    void InsertToLightSet(uint, void*, TerrainLight*) override {}
    bool IsLightVisible(TerrainLight*) const override { return true; }
    uint DynamicLightCount() const override { return 0; }
    TerrainLight* DynamicLight(uint) const override { return nullptr; }
    void RenderDecals(void*, TerrainLight* const*, uint) override {}
    uint RenderType() const override { return 1; }
    Vector3 CameraPosition() const override { return eye; }
    Vector3 EyePosition() const override { return eye; }
    float CameraFOV() const override { return 60.0f; }
    float TargetWidth() const override { return 1600.0f; }
    float TargetHeight() const override { return 900.0f; }
    float DepthRange() const override { return 6400.0f; }
    double WorldTime() const override { return time; }
    TerrainWindRecord WorldWind() const override
    {
        TerrainWindRecord w;
        w.speed = 300.0f;
        return w;
    }
    float LocalWind(uint, const Vector3&, const TerrainWindRecord& w, float, Vector3& direction) const override
    {
        direction = Vector3(w.dirX, w.dirY, 0.0f);
        return w.speed;
    }
    Vector3 eye = Vector3(0.0f, 0.0f, 0.0f);
    double time = 0.0;
    size_t meshes = 0;
};

struct Scene {
    IRenderer* renderer = nullptr;
    MaterialSystem* system = nullptr;
    GrassMaterialManager* grassMaterials = new GrassMaterialManager();
    Terrain* terrain = nullptr;
    GrassManager* grass = nullptr;
    ViewFrustum frustum;
    CountingSink sink;

    Scene()
    {
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        renderer = render_fixture::NewRenderer(800, 600);
        if (renderer)
            renderer->SetCurrent();
        system = CreateMaterialSystem(renderer, nullptr, false);
        RegisterEngineMaterialClass(system, "GrassMaterialClass");
        RegisterEngineMaterialClass(system, "TerrainGenMaterial");
        MaterialClass* grassClass = system->FindMaterialClass(CStr("Grass"));
        MaterialClass* terrainClass = system->FindMaterialClass(CStr("TerrainMaterial"));
        grassMaterials->SetCurrent();
        system->GetMaterial(CStr("terrain/default_material"));
        Material* plants = system->GetMaterial(CStr("plants/grass"));
        plants->SetMaterialClass(grassClass);
        grassClass->OnMaterialFinalize(plants);
        if (auto* cls = dynamic_cast<GrassMaterialClass*>(grassClass))
            cls->SetRenderOptions(5000.0f, 6000.0f, 1, 1);
        Material* meadow = system->GetMaterial(CStr("terrain/meadow"));
        meadow->SetMaterialClass(terrainClass);
        meadow->SetString(TerrainGenMaterial::MV_GRASS_MAT, CStr("plants/grass"));

        // 13 x 13 blocks of 1000 units: r = 6; clusters of about 91 units.
        terrain = Terrain::Create(nullptr, TERRAIN_MODE_GAME);
        terrain->SetUnitScale(31.25f);
        terrain->SetSize(32 * kBlocks, 32 * kBlocks, 0);
        std::vector<uint16_t> heights(size_t(32 * kBlocks + 1) * (32 * kBlocks + 1), 32768);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = uint16_t(32768 + (i * 31) % 400);
        terrain->SetHeights(heights.data());
        TerrainDescription description;
        description.layers.Insert(String("terrain/meadow"));
        terrain->GetMaterials()->Load(&description);
        for (uint i = 0; i < terrain->GetBlockCount(); ++i) {
            terrain->GetBlock(i)->AddLayer(1);
            terrain->GetBlock(i)->GetQuadMaterials()->InsertMaterial(meadow);
        }
        grass = new GrassManager(terrain, 90.0f);
        // The eye 200 units above the ground in the middle of the terrain,
        // looking along +x with a view of 90 degrees: the near and side
        // planes pass through the eye (inside where n.p >= w), the far one
        // lies at the grass's draw distance.
        float ground = 0.0f;
        terrain->GetHeightWC(6500.0f, 6500.0f, ground);
        sink.eye = Vector3(6500.0f, 6500.0f, ground + 200.0f);
        const auto through = [&](const Vector3& n) { return MPlane(n, Vector3::Dot(n, sink.eye)); };
        frustum.AddPlane(through(Vector3(1, 0, 0)));
        frustum.AddPlane(MPlane(Vector3(-1, 0, 0), -(sink.eye.x + 6000.0f)));
        frustum.AddPlane(through(Vector3(0.7071f, 0.7071f, 0)));
        frustum.AddPlane(through(Vector3(0.7071f, -0.7071f, 0)));
        for (uint i = 0; i < terrain->GetBlockCount(); ++i)
            terrain->GetBlock(i)->SetVisFrame(1);
        grass->Render(&sink, frustum, 1);
    }
};

Scene& GetScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void BM_GrassFrame(benchmark::State& state)
{
    Scene& s = GetScene();
    size_t clusters = 0;
    for (auto _ : state) {
        s.sink.time += 0.016;
        s.sink.meshes = 0;
        s.grass->Render(&s.sink, s.frustum, 1);
        benchmark::DoNotOptimize(s.sink.meshes);
        clusters = s.grass->GetRenderListCount();
    }
    uint cached = 0;
    for (uint y = 0; y < 2 * s.grass->GetCacheRadius() + 1; ++y)
        for (uint x = 0; x < 2 * s.grass->GetCacheRadius() + 1; ++x)
            cached += s.grass->GetCacheCell(x, y)->GetRecordCount();
    state.counters["queued"] = double(clusters);
    state.counters["clusters"] = double(cached);
}

BENCHMARK(BM_GrassFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunRatioMain(argc, argv, "", {});
}
