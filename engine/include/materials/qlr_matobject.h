// What the surface classes take of the object being drawn beyond their
// host's single answers: its world rows with its instance information as
// one register block. The script context hands over its switches for
// normal maps and parallax.
#pragma once
#include "qlr_api.h"

namespace qlr {

class DrawnObject;
class MaterialHost;
class Variable;

// The script's integer "r_normal": 0 draws identity normal maps in place of
// the materials' own. Null (the default) keeps normal maps on.
QLR_API void SetNormalMapsSwitch(const Variable* variable);
QLR_API const Variable* GetNormalMapsSwitch();
QLR_API bool NormalMapsEnabled();
// The script's integer "r_parallax": 0 turns the terrain layers' parallax
// off. Null (the default) keeps it on.
QLR_API void SetParallaxSwitch(const Variable* variable);
QLR_API const Variable* GetParallaxSwitch();
QLR_API bool ParallaxEnabled();

// The three world rows and the instance information of an object as its
// host answers them (identity and zeros without a host or an object;
// values that are no finite number are sent as 0).
QLR_API void GetMaterialObjectRows(const MaterialHost* host, const DrawnObject* context, float out[4][4]);

} // namespace qlr
