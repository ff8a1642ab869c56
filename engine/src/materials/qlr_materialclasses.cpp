// The registration table of the engine's material classes.
#include "materials/qlr_materialclasses.h"

#include <cstring>

#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matdecal.h"
#include "materials/qlr_matdoubleside.h"
#include "materials/qlr_matenginecommon.h"
#include "materials/qlr_matfilmgrain.h"
#include "materials/qlr_matfresnel.h"
#include "materials/qlr_matgeneric.h"
#include "materials/qlr_matoccluder.h"
#include "materials/qlr_matparticle.h"
#include "materials/qlr_matplants.h"
#include "materials/qlr_matrain.h"
#include "materials/qlr_matrefract.h"
#include "materials/qlr_matsimplerefract.h"
#include "materials/qlr_matskinned.h"
#include "materials/qlr_matsmartgamma.h"
#include "materials/qlr_matsprite.h"
#include "materials/qlr_matvertexlit.h"
#include "materials/qlr_matvollight.h"
#include "materials/qlr_matwaterpool.h"
#include "materials/qlr_oceanmat.h"
#include "materials/qlr_oceanmatdecal.h"
#include "materials/qlr_oceanmatunderwater.h"
#include "materials/qlr_matdepthoffield.h"
#include "materials/qlr_matssao.h"
#include "materials/qlr_postprocessclasses.h"
#include "materials/qlr_terraingenmaterial.h"

namespace qlr {

namespace {

template <class T> MaterialClass* Make(MaterialSystem* system)
{
    return new T(system);
}

// One row per class, in registration order.
const MaterialClassRow s_Rows[] = {
    {"MatGeneric", Make<MatGeneric>},
    {"MatVertexLitPerpixDX9", Make<MatVertexLitPerpixDX9>},
    {"MatDoubleSideDX9", Make<MatDoubleSideDX9>},
    {"MatVertexLitPerpix2DDX9", Make<MatVertexLitPerpix2DDX9>},
    {"MatGenericSprite", Make<MatGenericSprite>},
    {"MatSprite", Make<MatSprite>},
    {"MatSkinnedPerpixDX9", Make<MatSkinnedPerpixDX9>},
    {"MatDoubleSideSkinnedDX9", Make<MatDoubleSideSkinnedDX9>},
    {"MatHumanSkin", Make<MatHumanSkin>},
    {"MatFresnelDX9", Make<MatFresnelDX9>},
    {"MatTreeDX9", Make<MatTreeDX9>},
    {"MatPlantsDX9", Make<MatPlantsDX9>},
    {"MatRefract", Make<MatRefract>},
    {"MatSimpleRefract", Make<MatSimpleRefract>},
    {"TerrainGenMaterial", Make<TerrainGenMaterial>},
    {"GrassMaterialClass", nullptr},
    {"MatSkyDome", nullptr},
    {"MatSkyDomePlanet", nullptr},
    {"MatLensFlare", nullptr},
    {"MatDecal", Make<MatDecal>},
    {"MatDecalTree", Make<MatDecalTree>},
    {"MatVolLight", Make<MatVolLight>},
    {"OccluderMat", Make<OccluderMat>},
    {"MatEngineCommon", Make<MatEngineCommon>},
    {"OceanMat", Make<OceanMat>},
    {"OceanMatUnderwater", Make<OceanMatUnderwater>},
    {"OceanMatDecal", Make<OceanMatDecal>},
    {"MatWaterPool", Make<MatWaterPool>},
    {"MatParticle", Make<MatParticle>},
    {"MatParticleSprite", Make<MatParticleSprite>},
    {"MatParticlePoint", Make<MatParticlePoint>},
    {"MatParticleStreak", Make<MatParticleStreak>},
    {"MatFilmGrain", Make<MatFilmGrain>},
    {"MatDepthOfField", Make<MatDepthOfField>},
    {"MatRain", Make<MatRain>},
    {"MatFXAA", Make<MatFXAA>},
    {"MatSmartGamma", Make<MatSmartGamma>},
    {"MatSSAO", Make<MatSSAO>},
};

// The makers entered from above, one per row at most.
constexpr uint NUM_ROWS = sizeof(s_Rows) / sizeof(s_Rows[0]);
MaterialClassMaker g_Makers[NUM_ROWS] = {};

} // namespace

bool SetMaterialClassMaker(const char* typeName, MaterialClassMaker maker)
{
    const MaterialClassRow* row = FindMaterialClassRow(typeName);
    if (!row || !maker || row->create)
        return false;
    MaterialClassMaker& slot = g_Makers[row - s_Rows];
    if (slot)
        return false;
    slot = maker;
    return true;
}

MaterialClassMaker GetMaterialClassMaker(const char* typeName)
{
    const MaterialClassRow* row = FindMaterialClassRow(typeName);
    return row ? g_Makers[row - s_Rows] : nullptr;
}

const MaterialClassRow* FindMaterialClassRow(const char* typeName)
{
    if (typeName)
        for (const MaterialClassRow& row : s_Rows)
            if (std::strcmp(row.typeName, typeName) == 0)
                return &row;
    return nullptr;
}

bool AddOrDeleteMaterialClass(MaterialSystem* system, MaterialClass* cls)
{
    if (!cls)
        return false;
    if (system && system->AddMaterialClass(cls))
        return true;
    delete cls;
    return false;
}

ClassRegistration RegisterEngineMaterialClass(MaterialSystem* system, const char* typeName)
{
    const MaterialClassRow* row = FindMaterialClassRow(typeName);
    const MaterialClassMaker make = row ? (row->create ? row->create : g_Makers[row - s_Rows]) : nullptr;
    if (!make)
        return ClassRegistration::NotBuilt;
    return AddOrDeleteMaterialClass(system, make(system)) ? ClassRegistration::Registered
                                                          : ClassRegistration::Refused;
}

} // namespace qlr
