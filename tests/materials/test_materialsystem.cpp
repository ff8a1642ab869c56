// The material system: its global variables, view stacks, culling, depth
// bias, frame calls with sort-ID renumbering, classes, render-target cache,
// captured render view and draw helpers (on the headless device).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "support/render_fixture.h"
#include "device_materials_fixture.h"
#include "material_identity.h"

using namespace qlr;
using material_identity::ClassName;
using material_identity::SameCounted;
using material_identity::TextureId;

namespace {

uint Bits(float f)
{
    uint b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Records the settings element its OnInit receives.
// Notes the name of the element OnInit is given ("" for none).
class SettingsProbe : public MaterialClass {
public:
    explicit SettingsProbe(std::string* seen) : MaterialClass(nullptr), m_pSeen(seen) {}
    const char* GetName() const override { return "Probe"; }
    int OnInit(TiXmlElement* settings) override
    {
        *m_pSeen = settings ? settings->Value() : "";
        return 0;
    }

private:
    std::string* m_pSeen;
};

class NamedClass : public MaterialClass {
public:
    NamedClass(const char* name, std::vector<std::string>* log, bool abstract = false, int init = 0)
        : MaterialClass(nullptr), m_pName(name), m_pLog(log), m_bAbstract(abstract), m_iInit(init)
    {
    }
    const char* GetName() const override { return m_pName; }
    bool IsAbstract() const override { return m_bAbstract; }
    int OnInit(TiXmlElement*) override { return m_iInit; }
    void BeginFrame() override { m_pLog->push_back(std::string("BeginFrame:") + m_pName); }
    void EndFrame() override { m_pLog->push_back(std::string("EndFrame:") + m_pName); }

private:
    const char* m_pName;
    std::vector<std::string>* m_pLog;
    bool m_bAbstract;
    int m_iInit;
};

TEST(MaterialSystemVariables, RegisteredByIndexWithTheirDefaults)
{
    IMaterialSystem materials(nullptr);
    // The global answers this system: a value written through it reads back here.
    ASSERT_NE(GetMaterialSystem(), nullptr);
    GetMaterialSystem()->SetScalar(MV_OBJECT_LOD_SCALE, 0.625f);
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_OBJECT_LOD_SCALE), 0.625f);
    EXPECT_EQ(materials.GetTypeID(), 100005u);
    EXPECT_TRUE(materials.HasType(100000));
    EXPECT_STREQ(materials.GetTypeName(), "MaterialSystem");
    struct Case {
        uint index;
        const char* name;
    } cases[] = {{0, "MV_PROJECTVIEW_MATRIX"}, {16, "MV_WHITE_CUBE_TEXTURE"}, {20, "MV_SHADOW_MIN_DISTANCE"},
                 {21, "MV_SHADOW_MAX_DISTANCE"}, {22, "MV_SHADOWMAP_PARAMS"}, {26, "MV_DEPTH_RANGE"},
                 {29, "MV_TERRAIN_SHADOW_MAP"}, {30, "MV_OBJECT_LOD_SCALE"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(materials.GetVariableName(c.index), c.name);
        EXPECT_EQ(materials.GetVariableIndex(CStr(c.name)), c.index);
    }
    EXPECT_EQ(materials.GetNumVariables(), uint(MV_COUNT));
    EXPECT_EQ(materials.GetVariableCount(MV_SHADOWVIEWPROJ_TRANS_MAT), 2u);
    EXPECT_EQ(materials.GetVariableIndex(CStr("MV_NOTHING")), 0xFFFFFFFFu);
    EXPECT_EQ(materials.GetVariableName(MV_COUNT), nullptr);
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_SHADOW_MIN_DISTANCE), 3500.0f);
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_SHADOW_MAX_DISTANCE), 6200.0f);
    EXPECT_FLOAT_EQ(materials.GetMatrix(MV_VIEW_MATRIX).m[2].z, 1.0f);
    // A setter of another kind, or an index past the table, changes nothing.
    materials.SetVector(MV_SHADOW_MIN_DISTANCE, Vector4(1, 2, 3, 4));
    materials.SetScalar(99, 5.0f);
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_SHADOW_MIN_DISTANCE), 3500.0f);
    EXPECT_FLOAT_EQ(materials.GetScalar(99), 0.0f);
    Matrix34 m(Matrix43(true));
    m.m[1][3] = 7.0f;
    materials.SetMatrix34(MV_SHADOWVIEWPROJ_TRANS_MAT, m, 1);
    materials.SetMatrix34(MV_SHADOWVIEWPROJ_TRANS_MAT, m, 2); // past the two elements: ignored
    EXPECT_FLOAT_EQ(materials.GetMatrix34Array(MV_SHADOWVIEWPROJ_TRANS_MAT)[1].m[1][3], 7.0f);
    EXPECT_FLOAT_EQ(materials.GetMatrix34Array(MV_SHADOWVIEWPROJ_TRANS_MAT)[0].m[1][3], 0.0f);
    EXPECT_FLOAT_EQ(materials.GetMatrix34Array(MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT)[0].m[1][3], 0.0f);
}

TEST(MaterialSystemVariables, AddedVariablesKeepTheirTypedStorage)
{
    IMaterialSystem materials(nullptr);
    // A name added again answers its first index whatever the type.
    const uint x = materials.AddVariable(CStr("x"), DVT_FLOAT, 1);
    EXPECT_EQ(x, uint(MV_COUNT));
    materials.SetScalar(x, 2.5f);
    EXPECT_EQ(materials.AddVariable(CStr("x"), DVT_FLOAT, 1), x);
    EXPECT_EQ(materials.AddVariable(CStr("x"), DVT_INT, 1), x);
    EXPECT_EQ(materials.GetVariableType(x), DVT_FLOAT);
    EXPECT_FLOAT_EQ(materials.GetScalar(x), 2.5f);
    materials.SetInteger(x, 9); // not an integer variable
    EXPECT_EQ(materials.GetInteger(x), 0);

    const uint flag = materials.AddVariable(CStr("flag"), DVT_BOOL, 1);
    const uint count = materials.AddVariable(CStr("count"), DVT_INT, 1);
    materials.SetBoolean(flag, true);
    materials.SetInteger(count, -4);
    EXPECT_EQ(materials.GetInteger(flag), 1);
    EXPECT_TRUE(materials.GetBoolean(flag));
    EXPECT_EQ(materials.GetInteger(count), -4);

    // Element 2 of three matrices; the others stay identity, and the
    // variables registered before keep their values.
    const uint bones = materials.AddVariable(CStr("bones"), DVT_MATRIX, 3);
    Matrix44 m;
    m.SetIdentity();
    m.m[3].x = 5.0f;
    materials.SetMatrix(bones, m, 2);
    materials.SetMatrix(bones, m, 3);
    EXPECT_FLOAT_EQ(materials.GetMatrix(bones).m[3].x, 0.0f);
    EXPECT_FLOAT_EQ(materials.GetMatrix(bones).m[0].x, 1.0f);
    EXPECT_FLOAT_EQ((&materials.GetMatrix(bones))[1].m[3].x, 0.0f);
    EXPECT_FLOAT_EQ((&materials.GetMatrix(bones))[2].m[3].x, 5.0f);
    EXPECT_FLOAT_EQ(materials.GetMatrix(MV_VIEW_MATRIX).m[3].x, 0.0f);

    const uint tint = materials.AddVariable(CStr("tint"), DVT_COLOR, 1);
    materials.SetVector(tint, Vector4(1, 2, 3, 4));
    EXPECT_EQ(materials.GetVector(tint), Vector4(1, 2, 3, 4));
    EXPECT_EQ(materials.GetTexture(materials.AddVariable(CStr("map"), DVT_TEXTURE, 1)), nullptr);

    // Kinds without storage, no name or no elements are refused.
    EXPECT_EQ(materials.AddVariable(CStr("s"), DVT_STRING, 1), 0xFFFFFFFFu);
    EXPECT_EQ(materials.AddVariable(CStr("none"), DVT_FLOAT, 0), 0xFFFFFFFFu);
    EXPECT_EQ(materials.AddVariable(CStr(), DVT_FLOAT, 1), 0xFFFFFFFFu);
    EXPECT_EQ(materials.GetVariableIndex(CStr("s")), 0xFFFFFFFFu);
    EXPECT_EQ(materials.GetVariableIndex(CStr("never seen anywhere")), 0xFFFFFFFFu);
}

TEST(MaterialSystemViews, StacksHoldABaseAndFifteenPushesAndPopReappliesThePrevious)
{
    IMaterialSystem materials(nullptr);
    Matrix44 p;
    for (uint i = 0; i < IMaterialSystem::STACK_DEPTH - 1; ++i) {
        p.SetIdentity();
        p.m[0].x = static_cast<float>(i + 1);
        ASSERT_TRUE(materials.PushProjection(0, 0, 100, 50, p, 0.5f, static_cast<float>(100 + i)));
    }
    // The sixteenth push is refused and leaves the variables as they were.
    Matrix44 refused;
    refused.SetIdentity();
    refused.m[0].x = 99.0f;
    EXPECT_FALSE(materials.PushProjection(0, 0, 1, 1, refused, 0, 1));
    EXPECT_EQ(materials.GetProjectionDepth(), 15u);
    EXPECT_FLOAT_EQ(materials.GetMatrix(MV_PROJECT_MATRIX).m[0].x, 15.0f);
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_ASPECT), 2.0f);
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_FARPLANE), 114.0f);
    materials.PopProjection();
    EXPECT_FLOAT_EQ(materials.GetMatrix(MV_PROJECT_MATRIX).m[0].x, 14.0f);
    EXPECT_FLOAT_EQ(materials.GetScalar(MV_FARPLANE), 113.0f);

    Matrix43 camera(true);
    camera.m[3] = Vector3(1, 2, 3);
    for (uint i = 0; i < 15; ++i)
        ASSERT_TRUE(materials.PushCamera(camera, camera.Inverse()));
    EXPECT_FALSE(materials.PushCamera(camera, camera.Inverse()));
    EXPECT_EQ(materials.GetVector(MV_EYE_POS), Vector4(1, 2, 3, 0));
    for (uint i = 0; i < 20; ++i)
        materials.PopCamera();
    EXPECT_EQ(materials.GetCameraDepth(), 0u);

    EXPECT_FALSE(materials.GetReverseCulling());
    EXPECT_TRUE(materials.ToggleReverseCulling());
    EXPECT_FALSE(materials.ToggleInvertCulling());
    materials.SetReverseCulling(true);
    materials.BeginFrame(Matrix43(true), 0); // every frame starts with the normal winding
    EXPECT_FALSE(materials.GetReverseCulling());
}

TEST(MaterialSystemFrame, RenumbersSortIdsWhenMaterialsAreCreated)
{
    std::vector<std::string> log;
    IMaterialSystem materials(nullptr);
    auto* concrete = new NamedClass("Generic", &log);
    auto* abstract = new NamedClass("Base", &log, true);
    NamedClass refusing("Broken", &log, false, 1);
    EXPECT_TRUE(materials.RegisterMaterialClass(concrete));
    EXPECT_TRUE(materials.AddMaterialClass(abstract));
    EXPECT_FALSE(materials.RegisterMaterialClass(&refusing)); // the caller keeps it
    EXPECT_EQ(ClassName(materials.FindMaterialClass("Generic")), "Generic");
    EXPECT_EQ(materials.FindMaterialClass("generic"), nullptr);
    EXPECT_EQ(materials.FindMaterialClass("Broken"), nullptr);
    EXPECT_EQ(materials.GetNumMaterialClasses(), 2u);

    std::vector<Material*> all;
    for (const char* name : {"water", "rock", "sand", "grass"}) {
        all.push_back(materials.GetMaterial(name));
        all.back()->SetMaterialClass(concrete);
    }
    all[2]->SetMaterialClass(abstract);
    materials.BeginFrame(Matrix43(true), 1);
    EXPECT_EQ(all[3]->GetSortID(), 1u); // grass
    EXPECT_EQ(all[1]->GetSortID(), 2u); // rock
    EXPECT_EQ(all[0]->GetSortID(), 3u); // water
    EXPECT_EQ(all[2]->GetSortID(), 0u); // sand: abstract class
    const uint version = materials.GetSortVersion();
    materials.EndFrame();
    materials.BeginFrame(Matrix43(true), 1);
    EXPECT_EQ(materials.GetSortVersion(), version);
    EXPECT_EQ(log, (std::vector<std::string>{"BeginFrame:Generic", "BeginFrame:Base", "EndFrame:Generic",
                                             "EndFrame:Base", "BeginFrame:Generic", "BeginFrame:Base"}));
    // Only a created material renumbers.
    all[3]->Release();
    EXPECT_EQ(materials.GetNumMaterials(), 3u);
    materials.BeginFrame(Matrix43(true), 1);
    EXPECT_EQ(materials.GetSortVersion(), version);
    Material* apple = materials.GetMaterial("apple");
    apple->SetMaterialClass(concrete);
    materials.BeginFrame(Matrix43(true), 1);
    EXPECT_EQ(materials.GetSortVersion(), version + 1);
    EXPECT_EQ(apple->GetSortID(), 1u);
    EXPECT_EQ(all[1]->GetSortID(), 2u);
    // The registry's references go at shutdown, with the classes.
}

TEST(MaterialSystemClasses, InitialiseWithTheRootOfTheSettingsDocument)
{
    TiXmlDocument document;
    auto* root = new TiXmlElement("settings");
    document.LinkEndChild(root);
    auto* video = new TiXmlElement("video");
    root->LinkEndChild(video);
    TiXmlElement loose("loose");
    auto* inner = new TiXmlElement("inner");
    loose.LinkEndChild(inner);

    struct Case {
        TiXmlElement* given;
        const char* expected;
    } cases[] = {{nullptr, ""}, {root, "settings"}, {video, "settings"}, {inner, "loose"}};
    for (const Case& c : cases) {
        IMaterialSystem materials(nullptr);
        if (c.given)
            materials.OnInsert(c.given);
        std::string seen = "(OnInit not called)";
        ASSERT_TRUE(materials.RegisterMaterialClass(new SettingsProbe(&seen)));
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(MaterialSortFields, BiasIsClampedAndPassesToggle)
{
    Material m(nullptr, "m");
    m.SetSortBias(40);
    EXPECT_EQ(m.GetSortBias(), 15);
    m.SetSortBias(-40);
    EXPECT_EQ(m.GetSortBias(), -16);
    EXPECT_TRUE(m.IsPassEnabled(PASS_AMBIENTDEPTH));
    m.DisablePass(PASS_AMBIENTDEPTH);
    EXPECT_FALSE(m.IsPassEnabled(PASS_AMBIENTDEPTH));
    EXPECT_TRUE(m.IsPassEnabled(PASS_AMBIENT));
    EXPECT_EQ(m.ClearFlags(MF_INSTANCED | MF_MIRROR), 0u);
    m.SetFlags(MF_INSTANCED);
    EXPECT_EQ(m.ClearFlags(MF_INSTANCED | MF_MIRROR), MF_INSTANCED);
}

struct DeviceMaterialsTest : DeviceMaterialsFixture<> {};

TEST_F(DeviceMaterialsTest, DepthBiasIsSentScaledWithASlopeOfItsSign)
{
    materials->SetDepthBias(-3.0f);
    EXPECT_EQ(device()->PeekRenderState(plat::gfx9::RS_DEPTHBIAS), Bits(-3.0f * 0.000001f));
    EXPECT_EQ(device()->PeekRenderState(plat::gfx9::RS_SLOPESCALEDEPTHBIAS), Bits(-1.0f));
    const uint64_t sent = device()->GetCallCount(plat::gfx9::Call::SetRenderState);
    materials->SetDepthBias(-3.0f);
    EXPECT_EQ(device()->GetCallCount(plat::gfx9::Call::SetRenderState), sent);
    materials->SetDepthBias(3.0f);
    EXPECT_EQ(device()->PeekRenderState(plat::gfx9::RS_SLOPESCALEDEPTHBIAS), Bits(1.0f));
    materials->SetDepthBias(0.0f);
    EXPECT_EQ(device()->PeekRenderState(plat::gfx9::RS_DEPTHBIAS), 0u);
    EXPECT_EQ(device()->PeekRenderState(plat::gfx9::RS_SLOPESCALEDEPTHBIAS), 0u);
}

TEST_F(DeviceMaterialsTest, TextureVariablesHoldTheirTexturesAndColoursAreShared)
{
    Texture* black = materials->GetTexture(MV_BLACK_TEXTURE);
    ASSERT_NE(black, nullptr);
    Texture* white = materials->GetColorTexture(FColor{1, 1, 1, 1}, 0);
    EXPECT_TRUE(SameCounted(white, materials->GetTexture(MV_WHITE_TEXTURE)));
    // Flags other than 0x500 do not make another texture.
    const uint64_t made = device()->GetCallCount(plat::gfx9::Call::CreateTexture);
    EXPECT_TRUE(SameCounted(materials->GetColorTexture(FColor{1, 1, 1, 1}, 0x2), white));
    EXPECT_EQ(device()->GetCallCount(plat::gfx9::Call::CreateTexture), made);
    Texture* flagged = materials->GetColorTexture(FColor{1, 1, 1, 1}, 0x400);
    ASSERT_NE(flagged, nullptr);
    EXPECT_FALSE(SameCounted(flagged, white));
    EXPECT_NE(TextureId(flagged), TextureId(white));
    const int held = white->RefCount();
    materials->SetTexture(MV_TERRAIN_SHADOW_MAP, white);
    EXPECT_EQ(white->RefCount(), held + 1);
    materials->SetTexture(MV_TERRAIN_SHADOW_MAP, black);
    EXPECT_EQ(white->RefCount(), held);
    materials->SetTexture(MV_TIME, white); // not a texture variable
    EXPECT_EQ(white->RefCount(), held);
}

TEST_F(DeviceMaterialsTest, RenderTargetsAreLentAndReused)
{
    uint first = 0, second = 0, third = 0;
    const uint usage = RTUSAGE_RENDERTARGET;
    RenderTarget* a = materials->GetRenderTarget(128, 64, plat::gfx9::FMT_A8R8G8B8, 0, 0, usage, 0, &first, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(first, 1u);
    RenderTarget* b = materials->GetRenderTarget(128, 64, plat::gfx9::FMT_A8R8G8B8, 0, 0, usage, 0, &second, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(TextureId(a), TextureId(b));
    EXPECT_FALSE(SameCounted(a, b));
    EXPECT_EQ(second, 2u);
    materials->ReleaseRenderTarget(first);
    EXPECT_TRUE(
        SameCounted(materials->GetRenderTarget(128, 64, plat::gfx9::FMT_A8R8G8B8, 0, 0, usage, 0, &third, 0), a));
    EXPECT_EQ(third, first);
    EXPECT_EQ(materials->GetNumCachedTargets(), 2u);
    uint none = 7;
    EXPECT_EQ(materials->GetRenderTarget(0, 64, plat::gfx9::FMT_A8R8G8B8, 0, 0, usage, 0, &none, 0), nullptr);
    EXPECT_EQ(none, 0u);
    materials->ReleaseRenderTarget(none); // an unknown number changes nothing
    materials->ReleaseRenderTarget(99);
}

TEST_F(DeviceMaterialsTest, RenderViewIsCopiedOncePerFrame)
{
    renderer->BeginScene();
    materials->BeginFrame(Matrix43(true), 1);
    const uint64_t copies = device()->GetCallCount(plat::gfx9::Call::StretchRect);
    Texture* view = materials->GetViewTexture();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetWidth(), renderer->GetTargetWidth());
    const uint64_t made = device()->GetCallCount(plat::gfx9::Call::CreateTexture);
    EXPECT_TRUE(SameCounted(materials->GetViewTexture(), view));
    EXPECT_EQ(device()->GetCallCount(plat::gfx9::Call::StretchRect), copies + 1);
    materials->EndFrame();
    materials->BeginFrame(Matrix43(true), 1);
    EXPECT_TRUE(SameCounted(materials->GetViewTexture(), view)); // same size: the same texture, copied again
    EXPECT_EQ(device()->GetCallCount(plat::gfx9::Call::CreateTexture), made);
    EXPECT_EQ(device()->GetCallCount(plat::gfx9::Call::StretchRect), copies + 2);
    renderer->EndScene();
}

TEST_F(DeviceMaterialsTest, InstancedDrawsSetTheStreamFrequencyAndResetTheCurrentRender)
{
    IMesh mesh = {};
    mesh.primitiveType = 4;
    mesh.primitiveCount = 2;
    mesh.vertexCount = 4;
    materials->SetCurrentRender(7);
    materials->DrawIndexedInstancedMesh(&mesh, 12, false);
    EXPECT_EQ(materials->GetCurrentRender(), 7u);
    EXPECT_EQ(device()->PeekStream(0).frequency, 0x40000000u | 12u);
    materials->DrawMesh(&mesh, true);
    EXPECT_EQ(materials->GetCurrentRender(), MaterialSystem::NO_RENDER);
    materials->SetCurrentRender(3);
    materials->DirtyCurrentRender();
    EXPECT_EQ(materials->GetCurrentRender(), MaterialSystem::NO_RENDER);
}

} // namespace
