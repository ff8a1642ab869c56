// Special textures of materials drawn by the pipeline: "$nearestcube" is the
// environment cube the object was given, "$rendertarget" the texture of the
// object's render-target widget, "$renderview" the target of the world
// camera the object shows (or the captured view, or the clear colour); and
// what the object, light and water classes read of the pipeline.
#include <gtest/gtest.h>

#include <memory>

#include "materials/material_identity.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matobject.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "support/identity.h"
#include "support/render_fixture.h"
#include "world/qlr_entity.h"
#include "world/qlr_light.h"
#include "world/qlr_pipeline.h"
#include "support/recording_sky.h"
#include "world/qlr_worldvisualinstance.h"
#include "pipeline_fixture.h"
#include "plain_world.h"
#include "support/flat_terrain.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_postprocessmanagerbase.h"
#include "world_fixture.h"

using namespace qlr;
using qlr_test::WorldTest;

namespace {

enum { V_CUBE, V_TARGET, V_VIEW };

class SpecialClass : public MaterialClass {
public:
    explicit SpecialClass(MaterialSystem* system) : MaterialClass(system)
    {
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "cube", nullptr, nullptr, nullptr, nullptr, nullptr, 5));
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "target", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "view", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    }
    const char* GetName() const override { return "Special"; }
};

struct PlainTexture : Texture {
    explicit PlainTexture(const char* name) : Texture(nullptr, CStr(name)) {}
};

// An instance showing a render-target widget.
class ScreenInstance : public VObjectInstance, public WorldVisualInstance {
public:
    using VObjectInstance::VObjectInstance;
    Texture* GetRTTexture() override { return widget; }
    Texture* widget = nullptr;
};

class ScreenObject : public VObject {
public:
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override { return new ScreenInstance(this, owner); }
};

class PipelineHostTest : public qlr_test::WorldTest {
protected:
    void SetUp() override
    {
        qlr_test::WorldTest::SetUp();
        ScriptContext::m_pCurrent = context;
        renderer = render_fixture::NewRenderer();
        ASSERT_NE(renderer, nullptr);
        BaseWorld::SetRenderer(renderer);
        system = std::make_unique<IMaterialSystem>(renderer);
        cls = std::make_unique<SpecialClass>(system.get());
        material = new Material(system.get(), "screen");
        ASSERT_TRUE(material->SetMaterialClass(cls.get()));
        const char* cube[] = {"$nearestcube"};
        const char* target[] = {"$rendertarget"};
        const char* view[] = {"$renderview"};
        material->SetTexture(V_CUBE, cube, 1, 0);
        material->SetTexture(V_TARGET, target, 1, 0);
        material->SetTexture(V_VIEW, view, 1, 0);
        entity = new Entity();
        instance = static_cast<ScreenInstance*>(entity->SetObject(&object3d, ""));
        ASSERT_NE(instance, nullptr);
        clear = system->GetColorTexture(FColor{0, 0, 0, 0}, 0);
        ASSERT_NE(clear, nullptr);
    }
    void TearDown() override
    {
        delete entity;
        if (material)
            material->Release();
        cls.reset();
        system.reset();
        world->Cleanup();
        BaseWorld::SetRenderer(nullptr);
        if (renderer)
            renderer->Release();
        qlr_test::WorldTest::TearDown();
    }
    // Draws the entity's object: the class is told which object it draws.
    ModelContext* Draw()
    {
        pipeline.SetTargetExtents(1280.0f, 720.0f);
        pipeline.BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
        ModelContext* object = pipeline.BeginObject(entity, 0, nullptr, 0, 0);
        cls->SetModel(&pipeline, PASS_AMBIENT, object);
        return object;
    }
    Texture* Map(uint index) { return material->GetTextureMap(index, &pipeline, nullptr)->texture; }

    render_fixture::FakeEngine engine; // the renderer reads its video settings
    IRenderer* renderer = nullptr;
    std::unique_ptr<IMaterialSystem> system;
    std::unique_ptr<SpecialClass> cls;
    Material* material = nullptr;
    ScreenObject object3d;
    Entity* entity = nullptr;
    ScreenInstance* instance = nullptr;
    Texture* clear = nullptr;
    Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(8, 8, 8)};
};

TEST_F(PipelineHostTest, NearestCubeIsTheObjectsEnvironmentMap)
{
    Texture* cubeTexture = new PlainTexture("cube");
    MEnvMap map;
    map.texture = cubeTexture;
    // Without a map the object has no cube.
    Draw();
    EXPECT_EQ(Map(V_CUBE), nullptr);
    instance->SetFlags(VIF_NEEDENVMAP);
    instance->SetEnvMap(&map);
    ModelContext* object = Draw();
    ASSERT_TRUE(object->IsFlagSet(MCF_ENVMAP));
    EXPECT_TRUE(material_identity::SameCounted(cubeTexture, Map(V_CUBE)));
    // A cube the caller passes wins.
    Texture* passed = new PlainTexture("passed");
    EXPECT_TRUE(material_identity::SameCounted(passed, material->GetTextureMap(V_CUBE, &pipeline, passed)->texture));
    instance->SetEnvMap(nullptr);
    cubeTexture->Release();
    passed->Release();
}

TEST_F(PipelineHostTest, RenderTargetIsTheObjectsWidgetOrTheClearColour)
{
    Draw();
    EXPECT_TRUE(material_identity::SameCounted(clear, Map(V_TARGET)));
    Texture* widget = new PlainTexture("widget");
    instance->widget = widget;
    Draw();
    EXPECT_TRUE(material_identity::SameCounted(widget, Map(V_TARGET)));
    instance->widget = nullptr;
    widget->Release();
}

TEST_F(PipelineHostTest, RenderViewIsTheCamerasTargetThenTheCapturedView)
{
    // No camera target: the copy of the current render target.
    renderer->BeginScene();
    system->BeginFrame(Matrix43(true), RENDER_NORMAL);
    Draw();
    Texture* captured = system->GetViewTexture();
    ASSERT_NE(captured, nullptr);
    EXPECT_TRUE(material_identity::SameCounted(captured, Map(V_VIEW)));
    // The camera the instance shows has a target: that one.
    ASSERT_EQ(instance->GetCameraIndex(), 0u);
    world->AllocCamera(0);
    world->SetCameraRenderTarget(0, 256);
    RenderTarget* target = world->GetCameraRenderTarget(0);
    ASSERT_NE(target, nullptr);
    Draw();
    EXPECT_TRUE(material_identity::SameCounted(static_cast<Texture*>(target), Map(V_VIEW)));
    world->FreeCamera(0);
    renderer->EndScene();
}

// The surface classes read the drawn object's rows, flags and ambient light
// and a light's projected texture through the world's answers.
TEST_F(PipelineHostTest, ObjectAndLightAnswersComeFromTheContextAndTheLight)
{
    ModelContext* object = Draw();
    object->SetFlags(MCF_SHADOWRECEIVER);
    object->SetInstanceInfo() = Vector4(1.0f, 2.0f, 3.0f, 4.0f);
    float rows[4][4] = {};
    GetMaterialObjectRows(&pipeline, object, rows);
    for (uint r = 0; r < 3; ++r)
        for (uint c = 0; c < 4; ++c)
            EXPECT_EQ(rows[r][c], object->GetWorldMatrix().m[r][c]) << r << c;
    EXPECT_EQ(rows[3][0], 1.0f);
    EXPECT_EQ(rows[3][3], 4.0f);
    EXPECT_EQ(pipeline.ObjectFlags(object) & MATERIAL_OBJECT_SHADOWRECEIVER, MATERIAL_OBJECT_SHADOWRECEIVER);
    MaterialAmbientColors colors;
    ASSERT_TRUE(pipeline.AmbientColors(object, &colors));
    EXPECT_EQ(colors.diffuse.r, pipeline.GetAmbientLight(object).diffuse.r);
    EXPECT_EQ(colors.specular.g, pipeline.GetAmbientLight(object).specular.g);
    // A class setting up its pass asks without an object: the world's main
    // light, its colours and its direction alike.
    ASSERT_TRUE(pipeline.AmbientColors(nullptr, &colors));
    EXPECT_EQ(colors.diffuse.r, pipeline.GetAmbientLight().diffuse.r);
    EXPECT_EQ(pipeline.AmbientDirection(nullptr), pipeline.GetAmbientLight().direction);

    StaticLight light;
    Texture* cookie = new PlainTexture("cookie");
    cookie->AddRef();
    light.SetLightCube(cookie);
    light.orientation.m[2][3] = 9.0f;
    MaterialLightExtras extras;
    ASSERT_TRUE(pipeline.LightExtras(&light, &extras));
    EXPECT_TRUE(material_identity::SameCounted(cookie, extras.projected));
    EXPECT_EQ(extras.projection[2][3], 9.0f);
    EXPECT_FALSE(extras.shadowed); // the light has no slot in this pipeline
    EXPECT_FALSE(pipeline.LightExtras(nullptr, &extras));
    cookie->Release();
}

// The water pool reads the frame, the world's time, wind and sky dome, the
// target, the frame's sun and the terrain it lies on.
TEST_F(PipelineHostTest, WaterAnswersComeFromThePipelineItsWorldAndTheTerrain)
{
    float power = 0.0f;
    Vector3 direction(0, 0, 0);
    MaterialSkyLight sky;
    // Before its first frame the pipeline has no world and no sun record.
    EXPECT_FALSE(pipeline.Wind(&power, &direction));
    EXPECT_FALSE(pipeline.SunDirection(&direction));
    EXPECT_FALSE(MaterialHost::Of(nullptr).SkyLight(&sky));

    world->SetWindPower(2.0f, 0.0f, 0.0f);
    Draw();
    EXPECT_EQ(pipeline.FrameCount(), pipeline.GetFrameCount());
    EXPECT_EQ(pipeline.ElapsedTime(), world->GetElapsedTime());
    ASSERT_TRUE(pipeline.Wind(&power, &direction));
    EXPECT_FLOAT_EQ(power, 2.0f);
    EXPECT_FLOAT_EQ(direction.x, 1.0f);
    float w = 0.0f, h = 0.0f;
    ASSERT_TRUE(pipeline.TargetSize(&w, &h));
    EXPECT_EQ(w, 1280.0f);
    EXPECT_EQ(h, 720.0f);
    ASSERT_TRUE(pipeline.SunDirection(&direction));
    EXPECT_EQ(direction.z, pipeline.GetAmbientLight().direction.z);
    // No sky dome, no sky light; with one, its intensity and lightning.
    EXPECT_FALSE(pipeline.SkyLight(&sky));
    auto* dome = new RecordingSky();
    dome->lightIntensity = 0.5f;
    dome->lightning.active = 1;
    dome->lightning.lightFactor = 3.0f;
    world->SetSkyRenderer(dome);
    ASSERT_TRUE(pipeline.SkyLight(&sky));
    EXPECT_EQ(sky.intensity, 0.5f);
    EXPECT_TRUE(sky.flash);
    EXPECT_EQ(sky.flashFactor, 3.0f);
    world->SetSkyRenderer(nullptr);

    renderer->SetCurrent();
    qlr_test::TerrainPtr owned(qlr_test::MakeFlatTerrain(nullptr, Vector3(10, 20, 0), 64, 32, 2.0f));
    Terrain& terrain = *owned;
    // The terrain's own height texture, made with its heights on the
    // current renderer.
    ASSERT_TRUE(terrain.GetHeightTexture());
    MaterialTerrainInfo info;
    ASSERT_TRUE(pipeline.TerrainInfo(&terrain, &info));
    EXPECT_TRUE(material_identity::SameCounted(terrain.GetHeightTexture(), info.heightTexture));
    EXPECT_EQ(info.width, 65.0f);
    EXPECT_EQ(info.box.max.x, 138.0f);
    EXPECT_EQ(info.box.min.y, 20.0f);
}

TEST_F(PipelineHostTest, TerrainAnswersComeFromTheSkyTheResourcesAndTheTerrainInstance)
{
    float specular = 0.0f;
    EXPECT_FALSE(MaterialHost::Of(nullptr).SkySpecularIntensity(&specular));
    EXPECT_EQ(MaterialHost::Of(nullptr).DrawnTerrain(nullptr), nullptr);
    ModelContext* object = Draw();
    // The screen object is no terrain; there is no sky dome yet.
    EXPECT_EQ(pipeline.DrawnTerrain(object), nullptr);
    EXPECT_FALSE(pipeline.SkySpecularIntensity(&specular));
    auto* dome = new RecordingSky();
    dome->specularIntensity = 0.25f;
    world->SetSkyRenderer(dome);
    ASSERT_TRUE(pipeline.SkySpecularIntensity(&specular));
    EXPECT_EQ(specular, 0.25f);
    world->SetSkyRenderer(nullptr);
    EXPECT_EQ(pipeline.TextureDetail(), g_pResources ? g_pResources->GetTextureDetail() : 0u);

    // An entity showing a terrain: the class reads that terrain.
    renderer->SetCurrent();
    qlr_test::TerrainPtr owned(qlr_test::MakeFlatTerrain(nullptr, Vector3(10, 20, 0), 64, 32, 2.0f));
    auto* carrier = new Entity();
    ASSERT_NE(carrier->SetObject(owned.get(), ""), nullptr);
    pipeline.EndFrame();
    pipeline.BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
    ModelContext* shown = pipeline.BeginObject(carrier, 0, nullptr, 0, 0);
    ASSERT_NE(identity::SerialOf(owned.get()), 0u);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const Terrain*>(pipeline.DrawnTerrain(shown))),
              identity::SerialOf(owned.get()));
    delete carrier;
}

// The world reads the material system: its common material, the object
// level-of-detail scale, the projection and post-process materials.
class CountingEffect : public PostProcessEffect {};

class OneEffect : public PostProcessManagerBase {
public:
    PostProcessEffect* FindOrCreate(CStr) override { return new CountingEffect(); }
    bool Remove(PostProcessEffect*) override { return false; }
    uint GetRenderSettings() const override { return 1; }
};

TEST_F(WorldTest, WorldsTakeTheirMaterialsAndValuesFromTheMaterialSystem)
{
    auto system = std::make_unique<IMaterialSystem>(nullptr);
    // The common material: made by the first world, which holds a reference
    // of its own beside the registry's.
    Material* common = nullptr;
    {
        PlainWorld first;
        ASSERT_TRUE(system->HasMaterial(CStr("__EngineCommon__")));
        common = system->FindMaterial(CStr("__EngineCommon__"));
        EXPECT_EQ(common->RefCount(), 3);
        PlainWorld second;
        EXPECT_EQ(common->RefCount(), 4);
        world->SetCurrent();
    }
    EXPECT_EQ(common->RefCount(), 2);
    common->Release();

    Matrix44 projection;
    projection.SetIdentity();
    projection.m[0].x = 3.0f;
    ASSERT_TRUE(system->PushProjection(0, 0, 64, 32, projection, 1.0f, 100.0f));
    system->SetScalar(MV_OBJECT_LOD_SCALE, 1.5f);
    Pipeline pipeline(nullptr, PipelineDescription());
    EXPECT_TRUE(world->Render(&pipeline, 0));
    EXPECT_FLOAT_EQ(BaseWorld::GetLODScale(), 1.5f);
    EXPECT_FLOAT_EQ(world->GetCamera(0).m_Projection.m[0].x, 3.0f);

    // A post-process material comes from the registry and stays there when
    // the world lets it go.
    OneEffect effects;
    PostProcessManagerBase* saved = PostProcessManagerBase::GetCurrent();
    PostProcessManagerBase::SetCurrent(&effects);
    ASSERT_TRUE(world->SetCameraPostProcessEffect(1, 2, CStr("blur"), CStr("post/blur")));
    Material* post = world->GetPostprocessMaterial(1, 2);
    ASSERT_NE(post, nullptr);
    EXPECT_STREQ(post->GetName(), "post/blur");
    EXPECT_EQ(post->RefCount(), 2);
    world->SetPostprocessEffect(2, nullptr, 1u << 1, nullptr);
    EXPECT_TRUE(system->HasMaterial(CStr("post/blur")));
    PostProcessManagerBase::SetCurrent(saved);
    world->UnloadEntities();
}

} // namespace
