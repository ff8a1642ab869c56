// Set-up of the decal tests: the decal manager, a material system with a
// recording class and a material whose decal variant is its clone, a world whose
// protected decal operations the tests may call, and a helper that builds a
// finalized static decal of one small triangle around a point.
#pragma once
#include <cstring>
#include <memory>

#include "materials/qlr_materialsystem.h"
#include "pipeline_fixture.h"
#include "render/qlr_irenderer.h"
#include "support/render_fixture.h"
#include "world/qlr_defaultpipeline.h"
#include "world/qlr_decal.h"
#include "standins/qlr_standindecalmaterials.h"
#include "standins/qlr_standindecalterrain.h"
#include "world/qlr_landmarkdecal.h"
#include "world_fixture.h"

namespace decal_fixture {

using namespace qlr;

// Reaches the world's protected decal steps.
struct WorldDecalSteps : BaseWorld {
    using BaseWorld::ProcessDecals;
    using BaseWorld::RemoveDecals;
};

inline void ProcessDecals(BaseWorld* world, float dt)
{
    (world->*(&WorldDecalSteps::ProcessDecals))(dt);
}

inline void RemoveDecals(BaseWorld* world)
{
    (world->*(&WorldDecalSteps::RemoveDecals))();
}

// Whether found is the decal expected: a fade time set in the expected one
// is read in found; it is put back after. Pooled decals renew their serial
// on each use, so a reused one is told this way.
inline bool IsSameDecal(const Decal* found, Decal* expected)
{
    if (!found || !expected)
        return false;
    const float kept = expected->GetFadeTime();
    expected->SetParms(found->GetFadeTime() + 1.0f);
    const bool seen = found->GetFadeTime() == expected->GetFadeTime();
    expected->SetParms(kept);
    return seen;
}

// A recording class that takes every variant of its own materials.
class DecalClass : public pipeline_fixture::RecordingClass {
public:
    using RecordingClass::RecordingClass;
    bool HasType(CStr name) const override { return name.cstr() && std::strcmp(name.cstr(), GetName()) == 0; }
    bool IsCompatible(const MaterialDescription&) override { return true; }
};

class DecalTest : public qlr_test::WorldTest {
protected:
    void SetUp() override
    {
        qlr_test::WorldTest::SetUp();
        manager = std::make_unique<DecalManager>();
        decalMaterials = std::make_unique<IMaterialSystem>(nullptr);
        cls = new DecalClass(&calls);
        ASSERT_TRUE(decalMaterials->RegisterMaterialClass(cls));
        plain = decalMaterials->GetMaterial(CStr("decals/mark"));
        plain->AddRef(); // the fixture's own; the first is the registry's
        ASSERT_TRUE(plain->SetMaterialClass(cls));
        plain->SetSortType(SORT_DECAL);
        plain->SetSortID(1);
        variant = decalMaterials->FindMaterialClone(CStr("decals/mark"), MATVARIANT_DECAL);
        ASSERT_NE(variant, nullptr);
        variant->SetSortType(SORT_DECAL);
        variant->SetSortID(1);
        DecalMaterialInfo decalInfo;
        decalInfo.textureWidth = 64;
        decalInfo.textureHeight = 64;
        StandInDecalMaterials::Set(variant, decalInfo);
        decalMaterials->SetCurrent();
    }
    void TearDown() override
    {
        // The world hands its decals back before the materials go, and the
        // materials before the script pool that holds their names.
        world->UnloadEntities();
        world->Release();
        world = nullptr;
        manager.reset();
        StandInDecalMaterials::Clear();
        if (plain)
            plain->Release();
        if (variant)
            variant->Release();
        decalMaterials.reset();
        qlr_test::WorldTest::TearDown();
    }

    // A finalized static decal of the variant material, size `size`, with
    // one triangle of 0.2 x size around `centre` (z = 0).
    StaticDecal* MakeStatic(const Vector3& centre, float size = 2.0f, float lifetime = 60.0f, uint flags = 0,
                            Material* material = nullptr)
    {
        DecalBase projector;
        BuildDecalProjector(Vector3(0, 0, 1), flags, projector, centre, size, 1.0f);
        projector.material = material ? material : variant;
        projector.lifetime = lifetime;
        BuildProjectorPlanes(projector);
        const float h = 0.2f * size;
        const Vector3 triangle[3] = {centre + Vector3(-h, -h, 0), centre + Vector3(h, -h, 0), centre + Vector3(0, h, 0)};
        auto buffer = std::make_unique<DecalBuildBuffer>();
        AddClippedTriangle(*buffer, projector, triangle);
        return BuildStaticDecal(*buffer, projector);
    }

    std::vector<std::string> calls;
    std::unique_ptr<DecalManager> manager;
    std::unique_ptr<IMaterialSystem> decalMaterials;
    DecalClass* cls = nullptr; // registered: the system owns it
    Material* plain = nullptr;
    Material* variant = nullptr;
};

// The same on the headless device, with a pipeline whose caches and
// index buffers are real, drawing one decal list per frame.
struct DecalRenderTest : DecalTest {
    render_fixture::FakeEngine engine{"shadow=\"0\""};
    IRenderer* renderer = render_fixture::NewRenderer();
    std::unique_ptr<IMaterialSystem> materials;
    std::unique_ptr<DefaultPipeline> pipeline;
    List<Decal>* list = nullptr;

    void SetUp() override
    {
        DecalTest::SetUp();
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent(); // the vertex caches are made on the current renderer
        materials.reset(new IMaterialSystem(renderer));
        materials->SetCurrent(); // the eye comes from the current material system
        pipeline.reset(new DefaultPipeline(renderer, pipeline_fixture::SmallDescription(32, 32, 32)));
        SetEye(Vector3(0, 0, 10));
    }
    void TearDown() override
    {
        if (list)
            world->DestroyDecalList(list);
        pipeline.reset(); // its copy shader's names live in the script pool
        DecalTest::TearDown();
        materials.reset();
        if (renderer)
            renderer->Release();
    }
    // The frame publishes camera 0's position as the material system's eye.
    void SetEye(const Vector3& eye)
    {
        world->AllocCamera(0);
        world->SetCamera(0, Vector3(0, 0, 0), eye);
    }
    void Frame(const ViewFrustum& view = ViewFrustum())
    {
        pipeline->BeginFrame(world, RENDER_NORMAL, 0, view);
        ASSERT_EQ(Vector3(materials->GetVector(MV_EYE_POS).x, materials->GetVector(MV_EYE_POS).y,
                          materials->GetVector(MV_EYE_POS).z),
                  world->GetCamera(0).m_Camera.m[3]);
        world->RenderDecals(pipeline.get(), list, Matrix43(true), nullptr);
    }
    uint Filed() { return pipeline->GetAmbientSet(SORT_DECAL).entries.Count(); }
};

} // namespace decal_fixture
