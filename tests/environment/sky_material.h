// A sky material for the sky tests: a recording material class that
// declares the variables the sky reads of its material (the layer and
// colour-map textures and the star settings), so that a test sets them as a
// sky material file would.
#pragma once
#include <string>
#include <vector>

#include "materials/qlr_material.h"
#include "world/pipeline_fixture.h"

namespace sky_material {

class SkyVarsClass : public pipeline_fixture::RecordingClass {
public:
    explicit SkyVarsClass(std::vector<std::string>* log) : RecordingClass(log, "SkyDome")
    {
        for (const char* name : {"staticskycolormap", "staticskymap", "nightskymap", "diffusemap1", "diffusemap2"})
            AddVarDef(qlr::MaterialVarDef(qlr::DVT_TEXTURE, name, "", "texture", "", name, nullptr, 0, 500));
        for (const char* name : {"starsizemag", "starsizeopa", "starsgamma", "starsglowgamma", "starsglowscale",
                                 "starsglowlum", "starsize", "starnoiseblink", "starblinkspeed", "voffset"})
            AddVarDef(qlr::MaterialVarDef(qlr::DVT_FLOAT, name, "", "slider", "", name));
        for (const char* name : {"starcount", "starrandseed"})
            AddVarDef(qlr::MaterialVarDef(qlr::DVT_INT, name, "", "slider", "", name));
        AddVarDef(qlr::MaterialVarDef(qlr::DVT_BOOL, "starreal", "", "checkbox", "", "starreal"));
    }
    qlr::uint Index(const char* name) const { return GetVariableIndex(qlr::CStr(name)); }
};

// A material of that class in the opaque sort group.
inline qlr::Material* MakeSkyMaterial(SkyVarsClass* cls)
{
    return pipeline_fixture::MakeMaterial(cls, qlr::SORT_OPAQUE, 0, 0);
}

} // namespace sky_material
