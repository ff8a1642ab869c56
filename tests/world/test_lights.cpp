// The world's lights: the world light, static and dynamic lights by handle,
// relinking, destruction with interactions, per-object gathering,
// light-cube textures and the save form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "resources/qlr_vobject.h"
#include "materials/material_identity.h"
#include "support/alloc_sweep.h"
#include "support/identity.h"
#include "support/render_fixture.h"
#include "support/resource_fixture.h"
#include "support/texture_fixture.h"
#include "plain_world.h"

namespace {

using namespace qlr;

// Whether found is the light expected, told by a camera mask written in the
// expected one and read in found.
bool IsSameLight(const ILight* found, const ILight* expected)
{
    return identity::IsSameByMember(found, const_cast<ILight*>(expected), &LightParams::cameraMask);
}

void* H(std::uintptr_t v)
{
    return reinterpret_cast<void*>(v);
}

// Records how the world links and unlinks its static lights.
class LightWorld : public PlainWorld {
public:
    void Link(StaticLight* light) override { calls.push_back("Link:" + Name(light)); }
    void Unlink(StaticLight* light) override { calls.push_back("Unlink:" + Name(light)); }
    void FindLightInteractions(Entity*) override
    {
        calls.push_back("Find");
        for (StaticLight* l : toInteract)
            LightInteraction::Create(l, l->interactions, instance, instance->InteractionHead());
    }
    std::string Name(const StaticLight* light) const { return std::to_string(static_cast<int>(light->range)); }
    using BaseWorld::Handle2Light;

    std::vector<std::string> calls;
    std::vector<StaticLight*> toInteract;
    VObjectInstance* instance = nullptr;
};

const FColor kRed = {1.0f, 0.0f, 0.0f, 0.5f};

TEST(WorldLights, DynamicSlotsAreReusedLowestFirst)
{
    LightWorld world;
    for (std::uintptr_t i = 1; i <= 256; ++i)
        ASSERT_EQ(world.CreateDLight(LT_POINT, nullptr, LFL_CHEAP, 5.0f, kRed), H(i));
    EXPECT_EQ(world.CreateDLight(LT_POINT, nullptr, 0, 5.0f, kRed), nullptr);
    EXPECT_EQ(world.GetNumDLights(), 256u);
    world.DestroyLight(H(5));
    EXPECT_EQ(world.GetDLight(5), nullptr);
    EXPECT_EQ(world.GetNumDLights(), 255u);
    EXPECT_EQ(world.CreateDLight(LT_SPOT, nullptr, 0, 5.0f, kRed), H(5));
    EXPECT_EQ(world.GetDLight(0), nullptr);
    EXPECT_EQ(world.GetDLight(257), nullptr);

    const DynamicLight* d = world.GetDLight(5);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, LT_SPOT);
    EXPECT_TRUE(d->IsDynamic());
    EXPECT_EQ(world.GetDLight(1)->flags, LFL_CHEAP | LFL_DYNAMIC);
    EXPECT_EQ(d->diffuse.a, 1.0f);
    EXPECT_EQ(d->specular.r, 1.0f);
    EXPECT_EQ(d->ambient.r, 0.0f);
    EXPECT_EQ(d->direction, Vector3(0, 0, -1));
    // Dynamic lights are never linked.
    EXPECT_TRUE(world.calls.empty());
}

TEST(WorldLights, WorldLightFallsAtLeastFifteenDegrees)
{
    LightWorld world;
    // The world is made with a black light straight down that casts shadows.
    const WorldLight* light = world.GetWorldLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->direction, Vector3(0, 0, -1));
    EXPECT_TRUE(light->IsFlagSet(LFL_CASTSHADOW | LFL_WORLDLIGHT));
    EXPECT_EQ(light->type, LT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(BaseWorld::MIN_DIRECT_LIGHT_ANGLE, -0.258819f);

    const float k = BaseWorld::MIN_DIRECT_LIGHT_ANGLE;
    struct Case {
        Vector3 in;
        Vector3 expected; // before normalisation
    } cases[] = {
        {Vector3(1, 0, 0), Vector3(1, 0, k)},     {Vector3(0, 2, 0.5f), Vector3(0, 2, k)},
        {Vector3(0, 0, 1), Vector3(0, 0, -1)},    {Vector3(0, 1, -3), Vector3(0, 1, -1)},
        {Vector3(3, 0, -0.5f), Vector3(3, 0, -0.5f)},
    };
    for (const Case& c : cases) {
        world.SetWorldLight(kRed, kRed, kRed, c.in, 2.0f, false);
        const Vector3 e = c.expected.Normalized();
        const Vector3& d = light->direction;
        EXPECT_NEAR(d.x, e.x, 1e-6f);
        EXPECT_NEAR(d.y, e.y, 1e-6f);
        EXPECT_NEAR(d.z, e.z, 1e-6f);
    }
    EXPECT_NEAR(light->direction.Length(), 1.0f, 1e-6f);
    EXPECT_EQ(light->ambient.a, 1.0f);
    EXPECT_EQ(light->diffuse.a, 1.0f);
    EXPECT_EQ(light->GetGlobalHDRMul(), 2.0f);
    EXPECT_FALSE(light->IsFlagSet(LFL_CASTSHADOW));
    EXPECT_TRUE(light->IsFlagSet(LFL_WORLDLIGHT));
    EXPECT_TRUE(IsSameLight(world.GetWorldLight(), light)); // set again, not made again

    // (1, 0, 0) gives the normalised (1, 0, -0.258819).
    world.SetWorldLight(kRed, kRed, kRed, Vector3(1, 0, 0), 1.0f, true);
    EXPECT_NEAR(light->direction.x, 1.0f / std::sqrt(1.0f + 0.258819f * 0.258819f), 1e-6f);
    EXPECT_NEAR(light->direction.z, -0.258819f / std::sqrt(1.0f + 0.258819f * 0.258819f), 1e-6f);
}

TEST(WorldLights, HDRBrightnessKeepsToItsRange)
{
    LightWorld world;
    const WorldLight* light = world.GetWorldLight();
    const struct {
        float in;
        float kept;
    } cases[] = {{2.0f, 2.0f}, {0.2f, 2.0f}, {4.5f, 2.0f}, {0.25f, 0.25f}, {4.0f, 4.0f}, {NAN, 4.0f}};
    for (const auto& c : cases) {
        world.UpdateWorldLight(c.in);
        EXPECT_EQ(light->GetGlobalHDRBrightness(), c.kept) << c.in;
    }
    world.SetWorldLight(kRed, FColor{0.5f, 0.25f, 1.0f, 0.0f}, kRed, Vector3(0, 0, -1), 1.0f, true);
    const FColor d = light->GetDiffuseHDR();
    EXPECT_EQ(d.r, 2.0f);
    EXPECT_EQ(d.g, 1.0f);
    EXPECT_EQ(d.b, 4.0f);
    EXPECT_EQ(d.a, 1.0f);

    world.GetCameraAperture(3)->worldLightFactor = 1.5f;
    EXPECT_EQ(world.UpdateWorldLightHDR(3), 1.5f);
    EXPECT_EQ(light->GetGlobalHDRBrightness(), 1.5f);
}

TEST(WorldLights, StaticLightsAreCreatedLinkedAndRemovedBySwapping)
{
    LightWorld world;
    void* a = world.CreatePointLight(Vector3(1, 2, 3), LFL_CASTSHADOW, 1.0f, kRed);
    void* b = world.CreateSpotLight(Vector3(0, 0, 0), Vector3(1, 0, 0), 60.0f, 0, 2.0f, kRed);
    void* c = world.CreateLight(LT_AMBIENT, Vector3(0, 0, 0), Vector3(0, 1, 0), 0, 3.0f, kRed);
    void* d = world.CreateDirectionalLight(Vector3(0, 0, -1), 0, kRed);
    EXPECT_EQ(world.calls, (std::vector<std::string>{"Link:1", "Link:2", "Link:3", "Link:0"}));
    LightParams p;
    ASSERT_TRUE(world.GetLightParams(b, p));
    EXPECT_EQ(p.type, LT_SPOT);
    EXPECT_NEAR(p.cone, 0.5f, 1e-6f);
    EXPECT_EQ(p.diffuse.a, 1.0f);
    EXPECT_EQ(p.specular.r, 1.0f);
    EXPECT_EQ(p.ambient.r, 0.0f);
    ASSERT_TRUE(world.GetLightParams(a, p));
    EXPECT_EQ(p.position, Vector3(1, 2, 3));
    EXPECT_EQ(p.cone, 0.0f);
    ASSERT_TRUE(world.GetLightParams(d, p));
    EXPECT_EQ(p.type, LT_DIRECTIONAL);
    EXPECT_EQ(p.range, 0.0f);

    world.DestroyLight(d);
    world.calls.clear();
    // The first of three goes: the last takes its place.
    world.DestroyLight(a);
    ASSERT_EQ(world.GetNumStaticLights(), 2u);
    EXPECT_TRUE(IsSameLight(world.GetStaticLight(0), world.Handle2Light(c)));
    EXPECT_TRUE(IsSameLight(world.GetStaticLight(1), world.Handle2Light(b)));
    EXPECT_EQ(world.calls, (std::vector<std::string>{"Unlink:1"}));
    EXPECT_FALSE(world.IsLightValid(a));
}

TEST(WorldLights, OnlyMovingOrReshapingRelinks)
{
    LightWorld world;
    void* s = world.CreatePointLight(Vector3(0, 0, 0), 0, 7.0f, kRed);
    void* dyn = world.CreateDLight(LT_POINT, nullptr, 0, 7.0f, kRed);
    world.calls.clear();
    world.SetLightDiffuseColor(s, kRed);
    world.SetLightSpecularColor(s, kRed);
    world.SetLightAmbientColor(s, kRed);
    EXPECT_EQ(world.SetLightFlags(s, LFL_CHEAP | LFL_FLASHLIGHT), LFL_CHEAP | LFL_FLASHLIGHT);
    EXPECT_EQ(world.ClearLightFlags(s, LFL_CHEAP | LFL_CASTSHADOW), LFL_CHEAP);
    EXPECT_EQ(world.SetLightCameraMask(s, 4u), 0xFFFFFFFFu);
    world.SetLightLightingLevel(s, 0x1FF);
    EXPECT_TRUE(world.calls.empty());
    EXPECT_EQ(world.GetLightCameraMask(s), 4u);
    EXPECT_EQ(static_cast<ILight*>(world.Handle2Light(s))->lightingLevel, 0xFF);

    world.SetLightPosition(s, Vector3(1, 1, 1));
    world.SetLightDirection(s, Vector3(0, 1, 0));
    world.SetLightCone(s, 30.0f);
    world.SetLightRange(s, 7.0f);
    EXPECT_EQ(world.calls.size(), 8u);
    for (size_t i = 0; i < world.calls.size(); ++i)
        EXPECT_EQ(world.calls[i], i % 2 ? "Link:7" : "Unlink:7");
    EXPECT_NEAR(world.GetLightCone(s), 30.0f, 1e-4f);
    EXPECT_EQ(world.GetLightPosition(s), Vector3(1, 1, 1));
    EXPECT_EQ(world.GetLightDirection(s), Vector3(0, 1, 0));

    // A dynamic light is written directly, and takes no orientation.
    world.calls.clear();
    world.SetLightPosition(dyn, Vector3(5, 5, 5));
    world.SetLightCone(dyn, 30.0f);
    EXPECT_NEAR(world.GetLightCone(dyn), 30.0f, 1e-4f);
    Matrix43 m(0, 1, 0, -1, 0, 0, 0, 0, 1, 9, 8, 7);
    world.SetLightOrientation(dyn, m);
    EXPECT_TRUE(world.calls.empty());
    EXPECT_EQ(world.GetLightPosition(dyn), Vector3(5, 5, 5));
    EXPECT_EQ(world.GetLightDirection(dyn), Vector3(0, 0, -1));

    world.SetLightOrientation(s, m);
    EXPECT_EQ(world.calls, (std::vector<std::string>{"Unlink:7", "Link:7"}));
    EXPECT_EQ(world.GetLightPosition(s), Vector3(9, 8, 7));
    EXPECT_EQ(world.GetLightDirection(s), Vector3(0, 1, 0));
    const Matrix34& o = static_cast<ILight*>(world.Handle2Light(s))->orientation;
    EXPECT_EQ(o.m[0][1], -1.0f);
    EXPECT_EQ(o.m[1][0], 1.0f);
    EXPECT_EQ(o.m[0][3], 9.0f);
    EXPECT_EQ(o.m[2][3], 7.0f);

    // The kind of a light follows its handle, whatever its flags say.
    world.ClearLightFlags(dyn, LFL_DYNAMIC);
    world.SetLightFlags(s, LFL_DYNAMIC);
    world.calls.clear();
    world.SetLightRange(dyn, 2.0f);
    world.SetLightOrientation(dyn, m);
    EXPECT_TRUE(world.calls.empty());
    EXPECT_EQ(world.GetLightPosition(dyn), Vector3(5, 5, 5));
    world.SetLightRange(s, 7.0f);
    EXPECT_EQ(world.calls, (std::vector<std::string>{"Unlink:7", "Link:7"}));
}

TEST(WorldLights, HandlesThatNameNoLightDoNothing)
{
    LightWorld world;
    void* s = world.CreatePointLight(Vector3(0, 0, 0), 0, 1.0f, kRed);
    world.DestroyLight(s); // s is now a stale address
    alignas(StaticLight) static unsigned char foreign[sizeof(StaticLight)] = {};
    world.calls.clear();
    for (void* h : {H(0), H(257), H(1), H(256), s, static_cast<void*>(foreign)}) {
        EXPECT_FALSE(world.IsLightValid(h));
        LightParams p;
        EXPECT_FALSE(world.GetLightParams(h, p));
        world.SetLightPosition(h, Vector3(1, 1, 1));
        world.SetLightDirection(h, Vector3(1, 1, 1));
        world.SetLightRange(h, 3.0f);
        world.SetLightCone(h, 3.0f);
        world.SetLightOrientation(h, Matrix43());
        world.SetLightDiffuseColor(h, kRed);
        world.SetLightLightingLevel(h, 3);
        world.SetLightLUPTexture(h, "cube");
        EXPECT_EQ(world.SetLightCameraMask(h, 1), 0u);
        EXPECT_EQ(world.GetLightCameraMask(h), 0u);
        EXPECT_EQ(world.SetLightFlags(h, 1), 0u);
        EXPECT_EQ(world.ClearLightFlags(h, 1), 0u);
        EXPECT_EQ(world.GetLightRange(h), 0.0f);
        EXPECT_EQ(world.GetLightCone(h), 0.0f);
        EXPECT_EQ(world.GetLightPosition(h), Vector3(0, 0, 0));
        EXPECT_EQ(world.GetLightDiffuseColor(h).a, 0.0f);
        world.DestroyLight(h);
    }
    EXPECT_TRUE(world.calls.empty());
    EXPECT_EQ(world.GetNumStaticLights(), 0u);
    EXPECT_EQ(world.GetNumDLights(), 0u);
    for (unsigned char byte : foreign)
        ASSERT_EQ(byte, 0);
    // The world light answers by its address, and is never relinked.
    void* sun = const_cast<WorldLight*>(world.GetWorldLight());
    world.SetLightRange(sun, 9.0f);
    EXPECT_EQ(world.GetLightRange(sun), 9.0f);
    world.DestroyLight(sun);
    EXPECT_TRUE(IsSameLight(world.GetWorldLight(), static_cast<WorldLight*>(sun)));
    EXPECT_TRUE(world.calls.empty());
}

TEST(WorldLights, InteractionsLeaveBothListsWhicheverSideGoes)
{
    LightWorld world;
    auto* a = static_cast<StaticLight*>(world.CreatePointLight(Vector3(0, 0, 0), 0, 1.0f, kRed));
    auto* b = static_cast<StaticLight*>(world.CreatePointLight(Vector3(0, 0, 0), 0, 2.0f, kRed));
    auto* one = new VObjectInstance(nullptr, nullptr);
    auto* two = new VObjectInstance(nullptr, nullptr);
    for (VObjectInstance* inst : {one, two})
        for (StaticLight* l : {a, b})
            LightInteraction::Create(l, l->interactions, inst, inst->InteractionHead());
    auto count = [](LightInteraction* n, bool inLight) {
        int c = 0;
        for (; n; n = inLight ? n->nextInLight : n->nextInInstance)
            ++c;
        return c;
    };
    EXPECT_EQ(count(a->interactions, true), 2);
    world.DestroyLight(a);
    EXPECT_EQ(count(one->GetInteractions(), false), 1);
    EXPECT_TRUE(IsSameLight(static_cast<const StaticLight*>(one->GetInteractions()->light), b));
    one->Destroy();
    EXPECT_EQ(count(b->interactions, true), 1);
    EXPECT_TRUE(identity::IsSameByCameraMask(b->interactions->instance, two));
    // Cleanup frees the rest of the lights and their interactions.
    world.Cleanup();
    EXPECT_EQ(world.GetNumStaticLights(), 0u);
    EXPECT_EQ(world.GetWorldLight(), nullptr);
    EXPECT_EQ(two->GetInteractions(), nullptr);
    two->Destroy();
}

TEST(WorldLights, SetupLightsGathersVisibleInteractionsThenFrameDynamics)
{
    LightWorld world;
    VObjectInstance instance(nullptr, nullptr);
    world.instance = &instance;
    auto* near = static_cast<StaticLight*>(world.CreatePointLight(Vector3(0, 0, 0), 0, 1.0f, kRed));
    auto* hidden = static_cast<StaticLight*>(world.CreatePointLight(Vector3(0, 0, 0), 0, 2.0f, kRed));
    world.SetLightCameraMask(hidden, ~(1u << 2));
    world.toInteract = {hidden, near};
    instance.MakeInteractionsDirty();

    DynamicLight d0, d1, d2;
    for (DynamicLight* d : {&d0, &d1, &d2})
        d->range = 1.0f;
    Pipeline pipeline(nullptr, PipelineDescription());
    pipeline.SetTargetExtents(1280.0f, 720.0f);
    pipeline.BeginFrame(nullptr, RENDER_NORMAL, 2, ViewFrustum());
    for (DynamicLight* d : {&d0, &d1, &d2})
        pipeline.AddDLight(d);
    instance.SetDLight(world.GetFrameCount(), 0b101);
    ModelContext context;
    SArray<const ILight*, BaseWorld::MAX_OBJECT_LIGHTS> lights;
    world.calls.clear();
    world.SetupLights(&pipeline, &context, &instance, nullptr, &lights);
    EXPECT_EQ(world.calls, (std::vector<std::string>{"Find"}));
    EXPECT_FALSE(instance.InteractionsAreDirty());
    EXPECT_TRUE(context.AreLightsSet());
    ASSERT_EQ(lights.Count(), 3u);
    EXPECT_TRUE(IsSameLight(lights[0], near));
    EXPECT_TRUE(IsSameLight(lights[1], &d0));
    EXPECT_TRUE(IsSameLight(lights[2], &d2));

    // A stale frame stamp brings no dynamic lights; in a new view that
    // refuses the light by its level and has no dynamic lights, nothing;
    // no array only marks the context.
    instance.SetDLight(world.GetFrameCount() + 7, 0b1);
    SArray<const ILight*, BaseWorld::MAX_OBJECT_LIGHTS> again;
    world.SetupLights(&pipeline, &context, &instance, nullptr, &again);
    EXPECT_EQ(again.Count(), 1u);
    near->lightingLevel = 1;
    pipeline.BeginFrame(nullptr, RENDER_NORMAL, 2, ViewFrustum());
    SArray<const ILight*, BaseWorld::MAX_OBJECT_LIGHTS> none;
    world.SetupLights(&pipeline, &context, &instance, nullptr, &none);
    EXPECT_EQ(none.Count(), 0u);
    ModelContext fresh;
    world.SetupLights(&pipeline, &fresh, &instance, nullptr, nullptr);
    EXPECT_TRUE(fresh.AreLightsSet());
    EXPECT_EQ(world.calls.size(), 1u);
}

TEST(WorldLights, SetupLightsStopsAtSixtyFour)
{
    LightWorld world;
    VObjectInstance instance(nullptr, nullptr);
    instance.ClearFlags(VIF_INTERACTIONSDIRTY); // its interactions are made by hand below
    for (int i = 0; i < 70; ++i) {
        auto* l = static_cast<StaticLight*>(world.CreatePointLight(Vector3(0, 0, 0), 0, 1.0f, kRed));
        LightInteraction::Create(l, l->interactions, &instance, instance.InteractionHead());
    }
    DynamicLight d;
    d.range = 1.0f;
    Pipeline pipeline(nullptr, PipelineDescription());
    pipeline.SetTargetExtents(1280.0f, 720.0f);
    pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    pipeline.AddDLight(&d);
    instance.SetDLight(world.GetFrameCount(), 1);
    ModelContext context;
    SArray<const ILight*, BaseWorld::MAX_OBJECT_LIGHTS> lights;
    world.SetupLights(&pipeline, &context, &instance, nullptr, &lights);
    EXPECT_EQ(lights.Count(), 64u);
    EXPECT_EQ(pipeline.GetNumLights(), 64u);
    EXPECT_TRUE(context.AreLightsSet());
}

// Saves one light object and reads it back as a new light of the same kind.
template <class L> std::vector<uchar> SaveLight(const L& light)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &stream);
    out.BeginObject(MakeTypeCode('L', 'I', 'G', 'T'), "Light", &light);
    light.Serialize(out);
    out.EndObject();
    out.Close();
    return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

template <class L> class LightReader : public SerializeInputAdapter {
public:
    LightReader(CInputStream* stream, StaticBuffer* pool)
        : SerializeInputAdapter(MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, stream, pool)
    {
    }
    void* CreateObject(uint, uint, const char*) override { return &light; }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (object)
            static_cast<L*>(object)->Serialize(static_cast<SerializeInputAdapter&>(*this));
    }
    L light;
};

template <class L> bool ReadLight(const std::vector<uchar>& bytes, LightReader<L>*& reader, CMemoryInputStream*& stream,
                                  MemoryBuffer& buffer, IStaticBuffer& pool)
{
    buffer.Write(bytes.data(), static_cast<uint>(bytes.size()));
    buffer.Seek(0);
    stream = new CMemoryInputStream(&buffer);
    static const bool registered = SerializeFactory::Register("Light", [](uint, const char*) -> void* { return nullptr; });
    (void)registered;
    // Under an allocation sweep either may be refused.
    reader = stream ? new LightReader<L>(stream, &pool) : nullptr;
    return reader && reader->IsValid() && reader->CreateAllObjects() && reader->RestoreAllObjects() && !reader->HasReadError();
}

// Values, none of them a default, for the fields a light's save form keeps.
void FillSavedFields(ILight& l, LightType type, uint flags)
{
    l.type = type;
    l.flags = flags;
    l.position = Vector3(1, 2, 3);
    l.range = 4.0f;
    l.direction = Vector3(0, 0.6f, -0.8f);
    l.cone = 0.5f;
    l.diffuse = FColor{0.1f, 0.2f, 0.3f, 1.0f};
    l.specular = FColor{0.4f, 0.5f, 0.6f, 1.0f};
    l.ambient = FColor{0.7f, 0.8f, 0.9f, 1.0f};
}

struct LightTextureTest : resource_fixture::TextureResourceTest {
    void SetUp() override
    {
        TextureResourceTest::SetUp();
        if (HasFatalFailure())
            return;
        const fixtures::DDSFormat argb = {"A8R8G8B8", 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000,
                                          TEXFMT_A8R8G8B8, 32};
        WriteData("cube.dds", fixtures::MakeDDS(4, 4, 1, argb, true));
        WriteData("flat.dds", fixtures::MakeDDS(4, 4, 1, argb, false));
    }
};

TEST_F(LightTextureTest, LightCubeMustBeACubeTexture)
{
    LightWorld world;
    void* s = world.CreatePointLight(Vector3(0, 0, 0), 0, 1.0f, kRed);
    auto* light = static_cast<ILight*>(world.Handle2Light(s));
    // A texture the cache already holds as a 2D texture.
    Texture* flat = Texture::From(manager->CreateTextureFromFile("flat", 0, 0, 0));
    ASSERT_NE(flat, nullptr);
    ASSERT_FALSE(flat->IsCube());
    resource_fixture::TakeLog();
    world.SetLightLUPTexture(s, "cube");
    ASSERT_NE(light->GetLightCube(), nullptr);
    EXPECT_TRUE(light->GetLightCube()->IsCube());

    world.SetLightLUPTexture(s, "flat");
    EXPECT_EQ(light->GetLightCube(), nullptr);
    bool logged = false;
    for (const std::string& line : resource_fixture::TakeLog())
        logged |= line.rfind("4 Trying to set 2D texture '", 0) == 0 && line.find("' as light-cube") != std::string::npos;
    EXPECT_TRUE(logged);

    world.SetLightLUPTexture(s, "cube");
    ASSERT_NE(light->GetLightCube(), nullptr);
    world.SetLightLUPTexture(s, "");
    EXPECT_EQ(light->GetLightCube(), nullptr);
    void* dyn = world.CreateDLight(LT_POINT, nullptr, 0, 1.0f, kRed);
    world.SetLightLUPTexture(dyn, "cube");
    EXPECT_NE(world.GetDLight(1)->GetLightCube(), nullptr);
    world.DestroyLight(dyn); // gives its texture back with it
    flat->Release();
}

TEST_F(LightTextureTest, WorldLightRoundTripsThroughItsSaveForm)
{
    WorldLight light;
    FillSavedFields(light, LT_DIRECTIONAL, LFL_WORLDLIGHT | LFL_CASTSHADOW);
    light.cameraMask = 5; // not saved
    light.hdrBrightness = 2.5f;
    light.hdrMultiplier = 0.75f;
    light.SetLightCube(Texture::From(manager->CreateTextureFromFile("cube", 0x405, 0, 0)));
    ASSERT_NE(light.GetLightCube(), nullptr);
    const std::vector<uchar> bytes = SaveLight(light);

    MemoryBuffer buffer;
    IStaticBuffer pool(1 << 16, false);
    LightReader<WorldLight>* reader = nullptr;
    CMemoryInputStream* stream = nullptr;
    ASSERT_TRUE(ReadLight(bytes, reader, stream, buffer, pool));
    const WorldLight& back = reader->light;
    EXPECT_EQ(back.type, LT_DIRECTIONAL);
    EXPECT_EQ(back.flags, light.flags);
    EXPECT_EQ(back.position, light.position);
    EXPECT_EQ(back.range, 4.0f);
    EXPECT_EQ(back.direction, light.direction);
    EXPECT_EQ(back.cone, 0.5f);
    EXPECT_EQ(back.diffuse.g, 0.2f);
    EXPECT_EQ(back.specular.b, 0.6f);
    EXPECT_EQ(back.ambient.r, 0.7f);
    EXPECT_EQ(back.cameraMask, 0xFFFFFFFFu);
    EXPECT_EQ(back.GetGlobalHDRBrightness(), 2.5f);
    EXPECT_EQ(back.GetGlobalHDRMul(), 0.75f);
    EXPECT_EQ(material_identity::TextureId(back.GetLightCube()), material_identity::TextureId(light.GetLightCube()));
    delete reader;
    delete stream;

    // Cut short inside the HDR values: an error, and no texture kept.
    for (size_t cut : {bytes.size() - 3, bytes.size() / 2}) {
        std::vector<uchar> shortBytes(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        MemoryBuffer b2;
        IStaticBuffer p2(1 << 16, false);
        LightReader<WorldLight>* r2 = nullptr;
        CMemoryInputStream* s2 = nullptr;
        EXPECT_FALSE(ReadLight(shortBytes, r2, s2, b2, p2)) << cut;
        EXPECT_EQ(r2->light.GetLightCube(), nullptr) << cut;
        delete r2;
        delete s2;
    }
}

// A read of a light's save that memory refuses fails, and keeps no texture;
// or it reads the light as the unfailed read did. Both kinds, with a
// light-cube texture by name.
TEST_F(LightTextureTest, AllocationSweepOfReadingLights)
{
    Texture* cube = Texture::From(manager->CreateTextureFromFile("cube", 0x405, 0, 0));
    ASSERT_NE(cube, nullptr);
    auto describe = [](const ILight& l) {
        char text[256];
        std::snprintf(text, sizeof text, "%u %u %g %g %g %g %g %g %g %g %g %s", uint(l.type), l.flags, l.position.x,
                      l.position.y, l.position.z, l.range, l.direction.y, l.cone, l.diffuse.g, l.specular.b,
                      l.ambient.r, l.GetLightCube() ? "cube" : "-");
        return std::string(text);
    };
    auto fill = [&](ILight& l, LightType type) {
        FillSavedFields(l, type, LFL_CASTSHADOW);
        cube->AddRef();
        l.SetLightCube(cube);
    };
    WorldLight world;
    fill(world, LT_DIRECTIONAL);
    world.hdrBrightness = 2.5f;
    StaticLight point;
    fill(point, LT_POINT);
    const std::vector<uchar> worldBytes = SaveLight(world);
    const std::vector<uchar> pointBytes = SaveLight(point);

    auto read = [&]() -> SweepOutcome {
        std::string text;
        bool failed = false;
        auto one = [&](const std::vector<uchar>& bytes, auto* kind) {
            using L = std::remove_pointer_t<decltype(kind)>;
            MemoryBuffer buffer;
            IStaticBuffer pool(1 << 12, false);
            LightReader<L>* reader = nullptr;
            CMemoryInputStream* stream = nullptr;
            if (ReadLight(bytes, reader, stream, buffer, pool)) {
                text += describe(reader->light) + "; ";
            } else {
                failed = true;
                // A failed read keeps no texture.
                if (reader && reader->light.GetLightCube())
                    text += "a failed read kept its texture; ";
            }
            delete reader;
            delete stream;
        };
        one(worldBytes, static_cast<WorldLight*>(nullptr));
        one(pointBytes, static_cast<StaticLight*>(nullptr));
        if (failed && text.find("kept") == std::string::npos)
            return SweepOutcome::Failed();
        return SweepOutcome::Result(text);
    };
    ExpectCleanSweep("light save read", read);
    cube->Release();
}

} // namespace
