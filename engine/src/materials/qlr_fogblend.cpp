#include "materials/qlr_fogblend.h"

#include "materials/qlr_materialclass.h"

namespace qlr {

void BlendFogRows(const MaterialFogParams& fog, float heightFog, uint blendWord, Vector4 rows[4])
{
    rows[0] = fog.color;
    rows[1] = Vector4(fog.back.x, fog.back.y, fog.back.z, heightFog);
    if (blendWord == MaterialEnums::ColorModulate()) {
        rows[0] = Vector4(1, 1, 1, fog.color.w);
        rows[1] = Vector4(1, 1, 1, heightFog);
    } else if (blendWord == MaterialEnums::AdditiveAlphaModulate() || blendWord == MaterialEnums::Additive()) {
        rows[0] = Vector4(0, 0, 0, fog.color.w);
        rows[1] = Vector4(0, 0, 0, heightFog);
    }
    rows[2] = Vector4(fog.lerp.x, fog.lerp.y, fog.lerp.z, 0);
    rows[3] = fog.mainDir;
}

} // namespace qlr
