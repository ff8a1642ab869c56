// "SimpleRefract": sprites that bend the image already drawn. The sprite
// quad of "GenericSprite" samples the render view at coordinates displaced
// by a refraction texture (itself optionally displaced by a second one),
// with optional chromatic aberration, a colour texture, soft fading against
// scene depth and a fall-off with distance. Drawn in the overlay group,
// never blended, alpha-tested or writing depth.
#pragma once
#include "materials/qlr_matsprite.h"

namespace qlr {

class QLR_API MatSimpleRefract : public MatGenericSprite {
public:
    explicit MatSimpleRefract(MaterialSystem* system);

    const char* GetName() const override { return "SimpleRefract"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    void OnUnset(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    using MatGenericSprite::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    // PS c10: the viewport's share of the target times the refraction
    // scale, then the two channel scales of the chromatic aberration.
    static void RefractionRow(float viewportWidth, float viewportHeight, float targetWidth, float targetHeight,
                              float scale, float aberration, float out[4]);
    // Whether an aberration selects the shaders that split the channels.
    static bool UsesChroma(float aberration);
    // Whether a second-map scale is large enough to use the second map.
    static bool UsesSecondMap(float scale);

    static uint MV_DIFFUSE_MAP, MV_REFRACT_MAP, MV_REFRACT_MAP2, MV_REFRACT_SCALE, MV_REFRACT_MAP2_SCALE,
        MV_CHROM_ABER, MV_PIXEL_DIST;
};

} // namespace qlr
