// The numbers a material class, a post-process effect or a pass binds its
// textures with, named once for every caller: the texture usages (how a
// texture is loaded, which placeholder stands in for it, which filter slot
// samples it), the material system's filter slots, and the packed filter
// words that passes set on a sampler directly. The sampler address states
// they pair with are the renderer's fixed entries (SAMPLERADDRESS_*, beside
// the packing in render/qlr_rendstate.h); how many pixel and vertex samplers
// there are is the device's (PIXEL_SAMPLERS, VERTEX_SAMPLERS and
// VERTEXTEXTURESAMPLER0 in plat_gfx9.h).
#pragma once

#include "files/qlr_textureformat.h"
#include "render/qlr_rendstate.h"

namespace qlr {

// Texture usages. The material system samples each through the filter
// slot MaterialClass::m_TextureUsage2Filter gives it; the resource manager
// picks a placeholder by it (grey for colour, flat for normal maps).
enum : TextureUsage {
    TEXUSAGE_COLOR = 0,       // an ordinary colour texture
    TEXUSAGE_POINT = 1,       // sampled by the point slot (the grass blades)
    TEXUSAGE_NORMALMAP = 2,   // a normal map
    TEXUSAGE_FLATNORMAL = 3,  // a normal map compressed as DXT (two channels)
    TEXUSAGE_ENVCUBE = 5,     // an environment cube, loaded with the cube flag
    TEXUSAGE_HEIGHTMAP = 6,   // a height map
    TEXUSAGE_EDITOR = 7,      // the editor's terrain maps, loaded only for the editor
    TEXUSAGE_POSTPROCESS = 8, // screen copies, post-process tables, interface images
    TEXUSAGE_NONE = 9,        // what a texture holds until a load gives it one
    NUM_TEXUSAGES = 9,
};

// The material system's filter slots: each holds a filter word built from
// the user's texture-filter settings. Slot 0 is always point filtering.
enum : uint {
    FILTERSLOT_POINT = 0,
    FILTERSLOT_COLOR = 1,
    FILTERSLOT_NORMALMAP = 2,
    FILTERSLOT_PROJECTED = 3, // environment cubes and the lights' projected textures
    FILTERSLOT_HEIGHTMAP = 4,
    FILTERSLOT_PARTICLE = 5,
    FILTERSLOT_TERRAIN_TILENORMAL = 8,
    FILTERSLOT_TERRAIN_TILESUPER = 9,
    FILTERSLOT_TERRAIN_LAYERDIFFUSE = 10,
    FILTERSLOT_TERRAIN_LAYERNORMAL = 11,
    NUM_FILTERSLOTS = 13,
};

// Fixed filter words (SamplerFilterState), mip filter off but for the
// trilinear word.
constexpr uint SAMPLERFILTER_POINT = SamplerFilterState(TEXF_POINT, TEXF_POINT, TEXF_NONE).m_iValue;
constexpr uint SAMPLERFILTER_LINEAR = SamplerFilterState(TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE).m_iValue;
constexpr uint SAMPLERFILTER_TRILINEAR = SamplerFilterState(TEXF_LINEAR, TEXF_LINEAR, TEXF_LINEAR).m_iValue;
// Linear when the texture shrinks, point when it grows.
constexpr uint SAMPLERFILTER_LINEARMIN = SamplerFilterState(TEXF_LINEAR, TEXF_POINT, TEXF_NONE).m_iValue;
// Point when the texture shrinks, linear when it grows.
constexpr uint SAMPLERFILTER_LINEARMAG = SamplerFilterState(TEXF_POINT, TEXF_LINEAR, TEXF_NONE).m_iValue;

static_assert(SAMPLERFILTER_POINT == 0x11 && SAMPLERFILTER_LINEAR == 0x22 && SAMPLERFILTER_TRILINEAR == 0x222 &&
              SAMPLERFILTER_LINEARMIN == 0x12 && SAMPLERFILTER_LINEARMAG == 0x21);

} // namespace qlr
