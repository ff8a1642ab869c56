// The type names every engine material class answers for (its own, then
// its bases'), and the sort order of the classes that rank their materials
// by variables: each key decides before every key after it, and the mesh
// format comes first where the class sorts by it.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_postprocessclasses.h"
#include "pool_log_fixture.h"

using namespace qlr;

namespace {

class MaterialTypesTest : public ::testing::Test, protected PoolAndLog {
protected:
    void SetUp() override
    {
        Install(1 << 16);
        system = new IMaterialSystem(nullptr);
    }
    void TearDown() override
    {
        for (auto m = made.rbegin(); m != made.rend(); ++m)
            (*m)->Release();
        made.clear();
        classes.clear();
        delete system;
        Remove();
    }
    // The class of that row of the engine's table, made with the test's
    // system and owned by the test.
    MaterialClass* Make(const char* typeName)
    {
        const MaterialClassRow* row = FindMaterialClassRow(typeName);
        EXPECT_NE(row, nullptr) << typeName;
        if (!row)
            return nullptr;
        MaterialClassMaker maker = row->create ? row->create : GetMaterialClassMaker(typeName);
        EXPECT_NE(maker, nullptr) << typeName;
        if (!maker)
            return nullptr;
        classes.emplace_back(maker(system));
        return classes.back().get();
    }
    Material* NewMaterial(MaterialClass* cls)
    {
        auto* m = new Material(system, "materials/sorted");
        EXPECT_TRUE(m->SetMaterialClass(cls));
        made.push_back(m);
        return m;
    }
    // Gives the variable a value of its kind, so that it counts as set.
    static void Set(Material* m, uint index)
    {
        switch (m->GetMaterialClass()->GetVariableType(index)) {
        case DVT_TEXTURE: {
            const char* names[] = {CStr("textures/sorted").Static().cstr()};
            ASSERT_NE(m->SetTexture(index, names, 1, 0), nullptr);
            break;
        }
        case DVT_FLOAT:
            ASSERT_NE(m->SetScalar(index, 1.0f), nullptr);
            break;
        case DVT_INT:
            ASSERT_NE(m->SetInteger(index, 1), nullptr);
            break;
        case DVT_BOOL:
            ASSERT_NE(m->SetBoolean(index, true), nullptr);
            break;
        default:
            FAIL() << "variable " << index << " is of no sorted kind";
        }
    }

    IMaterialSystem* system = nullptr;
    std::vector<std::unique_ptr<MaterialClass>> classes;
    std::vector<Material*> made;
};

TEST_F(MaterialTypesTest, EveryClassAnswersForItselfAndItsBases)
{
    const struct {
        const char* typeName;
        std::vector<const char*> types; // its own name first
    } rows[] = {
        {"MatGeneric", {"Generic"}},
        {"MatVertexLitPerpixDX9", {"GenericVertexlit", "Generic"}},
        {"MatDoubleSideDX9", {"DoubleSide", "GenericVertexlit", "Generic"}},
        {"MatVertexLitPerpix2DDX9", {"Generic2D", "Generic"}},
        {"MatGenericSprite", {"GenericSprite"}},
        {"MatSprite", {"Sprite", "GenericSprite"}},
        {"MatSkinnedPerpixDX9", {"GenericSkinned", "GenericVertexlit", "Generic"}},
        {"MatDoubleSideSkinnedDX9", {"DoubleSideSkinned", "GenericSkinned", "GenericVertexlit", "Generic"}},
        {"MatHumanSkin", {"HumanSkin", "GenericSkinned", "GenericVertexlit", "Generic"}},
        {"MatFresnelDX9", {"GenericFresnel", "Generic"}},
        {"MatTreeDX9", {"Tree", "GenericVertexlit", "Generic"}},
        {"MatPlantsDX9", {"Plants", "Tree", "GenericVertexlit", "Generic"}},
        {"MatRefract", {"Refract", "Generic"}},
        {"MatSimpleRefract", {"SimpleRefract", "GenericSprite"}},
        {"TerrainGenMaterial", {"TerrainMaterial"}},
        {"GrassMaterialClass", {"Grass"}},
        {"MatSkyDome", {"SkyDome"}},
        {"MatSkyDomePlanet", {"SkyDomePlanet"}},
        {"MatLensFlare", {"SkyDomeLensFlare"}},
        {"MatDecal", {"Decal"}},
        {"MatDecalTree", {"DecalTree", "Decal"}},
        {"MatVolLight", {"VolumetricLight"}},
        {"OccluderMat", {"OccluderMat"}},
        {"MatEngineCommon", {"__EngineCommon__"}},
        {"OceanMat", {"OceanMat"}},
        {"OceanMatUnderwater", {"OceanMatUnderwater"}},
        {"OceanMatDecal", {"OceanMatDecal"}},
        {"MatWaterPool", {"WaterPool"}},
        {"MatParticle", {"Particle"}},
        {"MatParticleSprite", {"ParticleSprite", "Particle"}},
        {"MatParticlePoint", {"ParticlePoint", "Particle"}},
        {"MatParticleStreak", {"ParticleStreak", "ParticleSprite", "Particle"}},
        {"MatFilmGrain", {"FilmGrainEffect", "PostprocessEffect"}},
        {"MatDepthOfField", {"DepthOfFieldEffect", "PostprocessEffect"}},
        {"MatRain", {"RainEffect2", "PostprocessEffect"}},
        {"MatFXAA", {"FXAAEffect", "PostprocessEffect"}},
        {"MatSmartGamma", {"SmartGammaEffect", "PostprocessEffect"}},
        {"MatSSAO", {"SSAOEffect", "PostprocessEffect"}},
    };
    struct Made {
        MaterialClass* cls;
        std::vector<const char*> types;
    };
    std::vector<Made> all;
    for (const auto& row : rows)
        if (MaterialClass* cls = Make(row.typeName))
            all.push_back({cls, row.types});
    // The effects' base and the colours effect have no row of their own.
    MatPostprocess base(system);
    MatColors colors(system);
    all.push_back({&base, {"PostprocessEffect"}});
    all.push_back({&colors, {"ColorsEffect", "PostprocessEffect"}});
    ASSERT_EQ(all.size(), std::size(rows) + 2);

    // Every name of the table, near misses of the names and nothing at all.
    std::vector<std::string> names;
    for (const Made& m : all) {
        names.emplace_back(m.types[0]);
        std::string lower = m.types[0];
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(lower);
        names.push_back(std::string(m.types[0]) + " ");
    }
    names.emplace_back("");
    for (const Made& m : all) {
        SCOPED_TRACE(m.types[0]);
        EXPECT_STREQ(m.cls->GetName(), m.types[0]);
        for (const std::string& name : names) {
            bool expected = false;
            for (const char* t : m.types)
                expected = expected || name == t;
            EXPECT_EQ(m.cls->HasType(CStr(name.c_str())), expected) << '"' << name << '"';
        }
        EXPECT_FALSE(m.cls->HasType(CStr()));
    }
}

TEST_F(MaterialTypesTest, EachSortKeyDecidesBeforeTheKeysAfterIt)
{
    const struct {
        const char* typeName;
        bool formatFirst; // the mesh format word decides before every variable
        std::vector<const char*> keys;
    } rows[] = {
        {"MatGeneric",
         true,
         {"alphatest", "zwrite", "normalmap", "diffusemap", "asmap", "diffusemap2", "overlaymap", "envmap",
          "blendmode", "fresnel", "zenable"}},
        {"MatVertexLitPerpixDX9",
         true,
         {"alphatest", "zwrite", "normalmap", "diffusemap", "asmap", "diffusemap2", "overlaymap", "envmap",
          "blendmode", "fresnel", "zenable"}},
        {"MatDecal", true, {"alphatest", "zwrite", "normalmap", "diffusemap", "ahsmap", "blendmode", "zenable"}},
        {"MatDecalTree", true, {"alphatest", "zwrite", "normalmap", "diffusemap", "ahsmap", "blendmode", "zenable"}},
        {"MatGenericSprite", false, {"blendmode", "zenable", "zwrite", "softdistance", "softbias"}},
        {"MatSprite", false, {"blendmode", "zenable", "zwrite", "softdistance", "softbias"}},
        {"MatParticleSprite", true, {"softness", "diffusemap", "normalmap", "alphatest", "zenable"}},
        {"GrassMaterialClass", true, {"diffusemap"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typeName);
        MaterialClass* cls = Make(row.typeName);
        ASSERT_NE(cls, nullptr);
        std::vector<uint> keys;
        for (const char* key : row.keys) {
            keys.push_back(cls->GetVariableIndex(CStr(key)));
            ASSERT_NE(keys.back(), 0xFFFFFFFFu) << key;
        }
        EXPECT_EQ(cls->CompareMaterials(NewMaterial(cls), NewMaterial(cls)), 0);
        for (size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(row.keys[i]);
            // b has key i set, a every key after it: key i decides.
            Material* a = NewMaterial(cls);
            Material* b = NewMaterial(cls);
            for (size_t j = i + 1; j < keys.size(); ++j)
                Set(a, keys[j]);
            Set(b, keys[i]);
            EXPECT_LT(cls->CompareMaterials(a, b), 0);
            EXPECT_GT(cls->CompareMaterials(b, a), 0);
        }
        // A clone for another mesh format, against a material with every key
        // set.
        Material* full = NewMaterial(cls);
        for (uint key : keys)
            Set(full, key);
        Material* root = NewMaterial(cls);
        Material* clone = root->CreateClone(0x80000000u);
        ASSERT_NE(clone, nullptr);
        made.push_back(clone);
        if (row.formatFirst) {
            EXPECT_GT(cls->CompareMaterials(clone, full), 0);
            EXPECT_LT(cls->CompareMaterials(full, clone), 0);
        } else {
            EXPECT_LT(cls->CompareMaterials(clone, full), 0);
            EXPECT_EQ(cls->CompareMaterials(clone, root), 0);
        }
    }
}

} // namespace
