// Stand-in: the decal fields of materials (DecalMaterials), kept beside
// each material by address as tests set them. The current answerer from
// the start (entered when the library loads); the material system
// replaces it when its materials carry the fields.
#pragma once

#include "world/qlr_decalmaterials.h"

namespace qlr {

class QLR_API StandInDecalMaterials : public DecalMaterials {
public:
    DecalMaterialInfo Get(const Material* material) const override;
    static void Set(const Material* material, const DecalMaterialInfo& info);
    static void Clear();
};

} // namespace qlr
