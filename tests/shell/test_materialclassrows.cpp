// The shell's material-class rows: the default table constructs the
// terrain, grass, sky, decal, volumetric-light, occluder, water-pool, particle and effect
// classes and registers them with the material system, records the
// classes not built yet, and refuses names it does not have.
#include <gtest/gtest.h>

#include "materials/qlr_materialsystem.h"
#include "shell/qlr_shellmodules.h"

using namespace qlr;

namespace {

TEST(MaterialClassRows, BuiltClassesAreRegisteredAndOthersOnlyRecorded)
{
    IMaterialSystem materials(nullptr);
    const ShellModuleFactory& factory = GetShellModuleFactory();
    ASSERT_NE(factory.registerMaterialClass, nullptr);
    const struct {
        const char* row;
        const char* className; // null: nothing registered
        bool result;
    } cases[] = {
        {"TerrainGenMaterial", "TerrainMaterial", true},
        {"GrassMaterialClass", "Grass", true},
        {"MatSkyDome", "SkyDome", true},
        {"MatSkyDomePlanet", "SkyDomePlanet", true},
        {"MatLensFlare", "SkyDomeLensFlare", true},
        {"MatFilmGrain", "FilmGrainEffect", true},
        {"MatDepthOfField", "DepthOfFieldEffect", true},
        {"MatRain", "RainEffect2", true},
        {"MatFXAA", "FXAAEffect", true},
        {"MatSmartGamma", "SmartGammaEffect", true},
        {"MatSSAO", "SSAOEffect", true},
        {"MatDecal", "Decal", true},
        {"MatDecalTree", "DecalTree", true},
        {"MatVolLight", "VolumetricLight", true},
        {"OccluderMat", "OccluderMat", true},
        {"MatRefract", "Refract", true},
        {"OceanMat", "OceanMat", true},
        {"MatWaterPool", "WaterPool", true},
        {"MatGenericSprite", "GenericSprite", true},
        {"MatSprite", "Sprite", true},
        {"MatSimpleRefract", "SimpleRefract", true},
        {"MatParticle", "Particle", true},
        {"MatParticleSprite", "ParticleSprite", true},
        {"MatParticlePoint", "ParticlePoint", true},
        {"MatParticleStreak", "ParticleStreak", true},
        {"OceanMatUnderwater", "OceanMatUnderwater", true},
        {"OceanMatDecal", "OceanMatDecal", true},
        // The abstract base and the colour effect are never registered.
        {"MatPostprocess", nullptr, false},
        {"MatColors", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const uint before = materials.GetNumMaterialClasses();
        EXPECT_EQ(factory.registerMaterialClass(&materials, c.row), c.result);
        EXPECT_EQ(materials.GetNumMaterialClasses(), before + (c.className ? 1u : 0u));
        if (c.className) {
            EXPECT_STREQ(materials.GetMaterialClassList()[before]->GetName(), c.className);
        }
    }
    EXPECT_NE(materials.FindMaterialClass(CStr("TerrainMaterial")), nullptr);
    EXPECT_FALSE(factory.registerMaterialClass(nullptr, "MatSSAO"));
}

} // namespace
