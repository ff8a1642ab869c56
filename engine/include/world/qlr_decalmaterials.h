// What decals read of their material that materials do not carry yet: the
// dynamic-light flag and the main texture's size. The material system
// answers it once its materials give these fields; until then a stand-in
// keeps them beside each material. Decals ask the current answerer (Read);
// without one every material has the defaults.
#pragma once

#include "common/qlr_strings.h"

namespace qlr {

class Material;

struct DecalMaterialInfo {
    bool dynamicLights = false;
    uint textureWidth = 0;
    uint textureHeight = 0;
};

class QLR_API DecalMaterials {
public:
    virtual ~DecalMaterials() = default;
    // The material's fields; defaults for a material it knows nothing of.
    virtual DecalMaterialInfo Get(const Material* material) const = 0;

    static DecalMaterials* GetCurrent();
    static void SetCurrent(DecalMaterials* answerer);
    // The current answerer's fields of the material, or the defaults.
    static DecalMaterialInfo Read(const Material* material);
};

} // namespace qlr
