// The class objects of the terrain, sky and post-process material
// classes: names, abstractness and types, the
// accessors over super-shader permutations, and the references their
// copies share.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matsmartgamma.h"
#include "materials/qlr_matdepthoffield.h"
#include "materials/qlr_matssao.h"
#include "materials/qlr_matfilmgrain.h"
#include "materials/qlr_matrain.h"
#include "materials/qlr_postprocessclasses.h"
#include "materials/qlr_supershader.h"
#include "materials/qlr_terraingenmaterial.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"
#include "material_identity.h"

using namespace qlr;
using material_identity::ClassName;
using material_identity::MaterialKey;
using material_identity::SameCounted;

namespace {

TEST(ClassObjects, NamesAbstractnessAndTypes)
{
    const struct {
        std::shared_ptr<MaterialClass> cls;
        const char* name;
        bool abstract;
        std::vector<const char*> types;
    } cases[] = {
        {std::make_shared<TerrainGenMaterial>(nullptr), "TerrainMaterial", true, {"TerrainMaterial"}},
        {std::make_shared<MatPostprocess>(nullptr), "PostprocessEffect", true, {"PostprocessEffect"}},
        {std::make_shared<MatSSAO>(nullptr), "SSAOEffect", false, {"SSAOEffect", "PostprocessEffect"}},
        {std::make_shared<MatDepthOfField>(nullptr), "DepthOfFieldEffect", false,
         {"DepthOfFieldEffect", "PostprocessEffect"}},
        {std::make_shared<MatSmartGamma>(nullptr), "SmartGammaEffect", false, {"SmartGammaEffect", "PostprocessEffect"}},
        {std::make_shared<MatRain>(nullptr), "RainEffect2", false, {"RainEffect2", "PostprocessEffect"}},
        {std::make_shared<MatFilmGrain>(nullptr), "FilmGrainEffect", false, {"FilmGrainEffect", "PostprocessEffect"}},
        {std::make_shared<MatColors>(nullptr), "ColorsEffect", false, {"ColorsEffect", "PostprocessEffect"}},
        {std::make_shared<MatFXAA>(nullptr), "FXAAEffect", false, {"FXAAEffect", "PostprocessEffect"}},
    };
    const char* all[] = {"TerrainMaterial", "Grass", "SkyDome", "SkyDomePlanet", "SkyDomeLensFlare",
                         "PostprocessEffect", "SSAOEffect", "DepthOfFieldEffect", "SmartGammaEffect", "RainEffect2",
                         "FilmGrainEffect", "ColorsEffect", "FXAAEffect", "skydome"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.cls->GetName(), c.name);
        EXPECT_EQ(c.cls->IsAbstract(), c.abstract);
        for (const char* type : all) {
            bool expected = false;
            for (const char* t : c.types)
                expected = expected || std::string(t) == type;
            EXPECT_EQ(c.cls->HasType(CStr(type)), expected) << type;
        }
        EXPECT_FALSE(c.cls->HasType(CStr()));
    }
}

// Compiles every permutation it is asked for: pixel shaders for the pixel
// profile, vertex shaders otherwise.
class CompilingRenderer : public IRenderer {
public:
    RenderShader* GetShader(CStr name, ProfileType profile, const Define*, uint) override
    {
        RenderShader* shader = profile >= ProfileType(4) ? static_cast<RenderShader*>(new PixelShader(this, ShaderDef(name, profile)))
                                                         : new VertexShader(this, ShaderDef(name, profile));
        made.push_back(shader);
        shader->AddRef();
        return shader;
    }
    std::vector<RenderShader*> made;
};

// Effects whose shaders the test fills.
struct TestDepthOfField : MatDepthOfField {
    using MatDepthOfField::MatDepthOfField;
    void Fill(ISuperShader* shader, PixelShader* gauss)
    {
        m_Shader.Reset(shader);
        gauss->AddRef();
        m_GaussPS[1].Reset(gauss);
    }
};
struct TestRain : MatRain {
    using MatRain::MatRain;
    void Fill(ISuperShader* first, ISuperShader* second)
    {
        m_Shaders[0].Reset(first);
        m_Shaders[1].Reset(second);
    }
};
struct TestPostprocess : MatPostprocess {
    using MatPostprocess::MatPostprocess;
    void Fill(PixelShader* shader, uint entry, bool alternative)
    {
        shader->AddRef();
        m_DownSizePS[alternative ? 1 : 0][entry].Reset(shader);
    }
};
struct TestTerrain : TerrainGenMaterial {
    using TerrainGenMaterial::TerrainGenMaterial;
    void Fill(Material* debug, Material* detail)
    {
        m_pDebugMaterial = debug;
        m_pDetailMaterials[0] = detail;
    }
};

class ClassObjectShaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = g_pStatic;
        pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
        g_pStatic = pool;
        renderer = new CompilingRenderer();
        system = new IMaterialSystem(renderer);
    }
    void TearDown() override
    {
        delete system;
        for (RenderShader* s : renderer->made)
            s->Release();
        renderer->Release();
        g_pStatic = saved;
        delete pool;
    }
    ISuperShader* Make(const char* name, ProfileType profile, const char* const* options)
    {
        ISuperShader* s = system->CreateSuperShader(CStr(name), profile, options, nullptr);
        if (s)
            s->PreloadAll();
        return s;
    }
    StaticBuffer* saved = nullptr;
    StaticBuffer* pool = nullptr;
    CompilingRenderer* renderer = nullptr;
    IMaterialSystem* system = nullptr;
};

TEST_F(ClassObjectShaders, AccessorsPickPermutationsByTheOptionStrides)
{
    const char* options[] = {"A[3]", "B[2]", "C", nullptr};
    ISuperShader* dofShader = Make("ps_dof", ProfileType(6), options);
    ASSERT_NE(dofShader, nullptr);
    ASSERT_EQ(dofShader->GetStride(1), 3u);
    ASSERT_EQ(dofShader->GetStride(2), 6u);
    auto* gauss = static_cast<PixelShader*>(renderer->GetShader(CStr("gauss"), ProfileType(6), nullptr, 0));
    TestDepthOfField dof(system);
    dof.Fill(dofShader, gauss);
    EXPECT_TRUE(SameCounted(dof.GetPixelShader(1, 0, 0), dofShader->_GetPShader(1)));
    EXPECT_TRUE(SameCounted(dof.GetPixelShader(0, 1, 1), dofShader->_GetPShader(9)));
    EXPECT_TRUE(SameCounted(dof.GetPixelShader(1, 1, 1), dofShader->_GetPShader(10)));
    EXPECT_NE(dof.GetPixelShader(0, 1, 1), nullptr);
    EXPECT_TRUE(SameCounted(dof.GetGaussPS(true), gauss));
    EXPECT_FALSE(SameCounted(dof.GetGaussPS(false), gauss)); // the class's own

    // Rain: the second super shader by the flag, stride 1 added by flag2.
    ISuperShader* rainA = Make("vs_rain_a", ProfileType(3), options);
    ISuperShader* rainB = Make("vs_rain_b", ProfileType(3), options);
    TestRain rain(system);
    rain.Fill(rainA, rainB);
    EXPECT_TRUE(SameCounted(rain.GetVertexShader(false, 1, false, 0), rainA->_GetVShader(1)));
    EXPECT_TRUE(SameCounted(rain.GetVertexShader(true, 1, true, 1), rainB->_GetVShader(1 + 3 + 6)));
    // The class compiles its own drop sets; a renderer without a device
    // makes no buffers.
    EXPECT_NE(rain.GetVertexShaderDrops(0), nullptr);
    EXPECT_FALSE(SameCounted(rain.GetVertexShaderDrops(0), rain.GetVertexShaderDrops(1)));
    EXPECT_EQ(rain.GetVB(), nullptr);

    // Down-size entry size * 4 + mode of the plain or the alternative table.
    TestPostprocess post(system);
    post.Fill(gauss, 11, true);
    EXPECT_TRUE(SameCounted(post.GetDownSizePS(2, DOWNSIZE_MODE3, true), gauss));
    EXPECT_EQ(post.GetDownSizePS(2, DOWNSIZE_MODE3, false), nullptr);
    EXPECT_EQ(post.GetDownSizePS(5, DOWNSIZE_MODE0, true), nullptr);
    EXPECT_EQ(post.GetScreenSpaceVS(5), nullptr);
    gauss->Release();
}

TEST_F(ClassObjectShaders, CopiesAddReferencesAndDestructorsGiveThemBack)
{
    const char* options[] = {"A[2]", nullptr};
    ISuperShader* shader = Make("ps_copy", ProfileType(6), options);
    ASSERT_NE(shader, nullptr);
    auto* gauss = static_cast<PixelShader*>(renderer->GetShader(CStr("gauss"), ProfileType(6), nullptr, 0));
    const int shaderRefs = shader->RefCount();
    const int gaussRefs = gauss->RefCount();
    {
        auto* original = new TestDepthOfField(system);
        shader->AddRef();
        original->Fill(shader, gauss);
        EXPECT_EQ(shader->RefCount(), shaderRefs + 1);
        {
            TestDepthOfField copy(*original);
            EXPECT_EQ(shader->RefCount(), shaderRefs + 2);
            EXPECT_EQ(gauss->RefCount(), gaussRefs + 2);
            EXPECT_TRUE(SameCounted(copy.GetPixelShader(1, 0, 0), original->GetPixelShader(1, 0, 0)));
            TestDepthOfField assigned(system);
            assigned = copy;
            assigned = copy; // replacing a reference releases the old one
            EXPECT_EQ(shader->RefCount(), shaderRefs + 3);
        }
        EXPECT_EQ(shader->RefCount(), shaderRefs + 1);
        delete static_cast<MaterialClass*>(original);
    }
    EXPECT_EQ(shader->RefCount(), shaderRefs);
    EXPECT_EQ(gauss->RefCount(), gaussRefs);

    Material* debug = system->GetMaterial(CStr("debug"));
    Material* detail = system->GetMaterial(CStr("detail"));
    const int debugRefs = debug->RefCount();
    {
        TestTerrain terrain(system);
        terrain.Fill(debug, detail);
        TestTerrain copy(terrain);
        EXPECT_EQ(MaterialKey(copy.GetDebugMaterial()), MaterialKey(debug));
        EXPECT_EQ(MaterialKey(copy.GetDetailMaterial(0)), MaterialKey(detail));
        EXPECT_EQ(copy.GetDetailMaterial(1), nullptr);
        EXPECT_EQ(copy.GetSuperTextureMaterial(), nullptr);
        // The registry holds the terrain's special materials, not the class.
        EXPECT_EQ(debug->RefCount(), debugRefs);
    }
    EXPECT_EQ(debug->RefCount(), debugRefs);
    debug->Release();
    detail->Release();
    shader->Release();
    gauss->Release();
}

TEST_F(ClassObjectShaders, RegisteredClassesAreFoundByNameAndEffectType)
{
    ASSERT_TRUE(system->RegisterMaterialClass(new TerrainGenMaterial(system)));
    EXPECT_NE(system->FindMaterialClass(CStr("TerrainMaterial")), nullptr);
    for (MaterialClass* cls : std::initializer_list<MaterialClass*>{
             new MatFilmGrain(system), new MatDepthOfField(system), new MatRain(system), new MatFXAA(system),
             new MatSmartGamma(system), new MatSSAO(system)})
        ASSERT_TRUE(system->RegisterMaterialClass(cls));
    // An effect class that accepts the description, registered last: the
    // search by "PostprocessEffect" passes over the six to reach it.
    struct Accepting : MatFXAA {
        using MatFXAA::MatFXAA;
        const char* GetName() const override { return "Accepting"; }
        bool IsCompatible(const MaterialDescription&) override { return true; }
    };
    auto* accepting = new Accepting(system);
    ASSERT_TRUE(system->RegisterMaterialClass(accepting));
    MaterialDescription description;
    EXPECT_EQ(ClassName(system->FindCompatibleClass(&description, CStr("PostprocessEffect"))), "Accepting");
    EXPECT_EQ(system->FindCompatibleClass(&description, CStr("TerrainMaterial")), nullptr);
    std::vector<std::string> effects;
    for (MaterialClass* cls : system->GetMaterialClassList())
        if (cls->HasType(CStr("PostprocessEffect")))
            effects.push_back(cls->GetName());
    EXPECT_EQ(effects, (std::vector<std::string>{"FilmGrainEffect", "DepthOfFieldEffect", "RainEffect2",
                                                 "FXAAEffect", "SmartGammaEffect", "SSAOEffect", "Accepting"}));
}

} // namespace
