// The material class of rain and snow ("RainEffect2"). A material of the
// class is a weather preset: mode, density, textures, sizes, colours, the
// snow's swing, the drops fallen on the ground and the soft fade, plus two
// values only the program sets (the user intensity and, in a clone, the
// material it was cloned or last replaced from). The class owns the shaders
// and one static buffer of 40,000 camera-centred quads with a fixed random
// point and number each, and their indices; the effect's vertex shader
// animates them. The buffers are filled from the engine's shared random
// sequence when made and again whenever the device replaced their contents.
// The static helpers blend, copy and clone presets for the weather.
#pragma once
#include "materials/qlr_postprocessclasses.h"

namespace qlr {

class Material;

class QLR_API MatRain : public MatPostprocess {
public:
    // The largest number of triangles a frame draws (two to a quad).
    static const int m_iMaxPrimitives;
    static constexpr uint MAX_QUADS = 40000;
    static constexpr uint VERTEX_COUNT = MAX_QUADS * 4;
    static constexpr uint INDEX_COUNT = MAX_QUADS * 6;
    // Bytes of a vertex: the quad's point, its corner, its random number and
    // its number.
    static constexpr uint VERTEX_STRIDE = 28;
    // The quads 16-bit indices reach from one base vertex; draws of more
    // are split at multiples of it.
    static constexpr uint QUADS_PER_CHUNK = 16384;
    static constexpr uint PIXEL_SHADERS = 6;

    explicit MatRain(MaterialSystem* system);
    MatRain(const MatRain& other);
    MatRain& operator=(const MatRain& other);
    ~MatRain() override;
    const char* GetName() const override { return "RainEffect2"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    // The base's defaults; "mode" without a value is rain, as its default
    // names it.
    void OnMaterialFinalize(Material* material) override;

    // The buffers, filled first when missing or replaced by the device; null
    // when the renderer could not make them.
    VertexBuffer* GetVB();
    IndexBuffer* GetIB();
    // From the sprite set when `sprite`, else the particle set: permutation
    // mode (the "RAIN" flag) + "REFRACT" with `second` + swing x "SWING".
    VertexShader* GetVertexShader(uint sprite, uint mode, uint second, uint swing) const;
    // Shader 3 + texmode when soft, else texmode; null past the six.
    PixelShader* GetPixelShader(uint soft, uint texmode) const;
    // Permutation n of the drop sets (1: "REFRACT").
    VertexShader* GetVertexShaderDrops(uint n) const { return VertexAt(m_DropsVS.Get(), n); }
    PixelShader* GetPixelShaderDrops(uint n) const { return PixelAt(m_DropsPS.Get(), n, 0, 0); }
    // The material's "rainbowtex" texture, else the material system's white
    // texture.
    Texture* GetRainbowTex(const Material* material) const;

    // Same class and the same first texture names in "snowtexture",
    // "raintexture" and "raindroptex".
    static bool IsLERPCompatible(const Material* a, const Material* b);
    // Every value of src into dst but the textures, "userpower", the user
    // intensity and "rainbowtex"; dst then points back at src.
    static void ReplaceParams(Material* dst, const Material* src);
    // The blended values from + (to - from) * t; speed, snow speed, mode,
    // the drop counts, the texture mode, direction, switches, textures and
    // user values stay. Snow or rain extras by from's mode.
    static void LerpParams(Material* dst, const Material* from, const Material* to, float t);
    // A new material of the global material system named as src followed
    // by "Clone", of this class, finalised and filled from src. The caller
    // owns it; null when it cannot be made.
    Material* CloneMaterial(const Material* src);
    static bool Cloned(const Material* material);
    static bool ClonedFrom(const Material* material, const Material* source);

    static uint MV_USER_POWER, MV_MODE, MV_TRACE, MV_SPRITE, MV_POWER, MV_INTENSITY, MV_SPEED, MV_TEXTURE_RAIN,
        MV_TEXTURE_SNOW, MV_TEX_DROPS, MV_DIRECTION, MV_RAND_MOVE, MV_RAND_SPEED, MV_RADIUS, MV_WIDTH, MV_HEIGHT,
        MV_DISTANCE_WIDTH, MV_LUM_SUN, MV_LUM_SUNBACK, MV_DISSOLVE, MV_DISSOLVE_OFFS, MV_COLOR, MV_EMISSIVE,
        MV_TEXMODE, MV_REFRACTION_OFFSET, MV_SNOW_MOVEXY, MV_SNOW_MOVEZ, MV_SNOW_SPEED, MV_SNOW_USE_SWING,
        MV_SNOW_SWING_SPEED, MV_SNOW_SWING_ANGLE, MV_DROPS_TEX, MV_DROPS_TEXNUMS, MV_DROPS_SIZE, MV_DROPS_OPACITY,
        MV_DROPS_Z, MV_DROPS_DISTWIDTH, MV_DROPS_POWER, MV_DROPS_LUM_SUN, MV_DROPS_LUM_SUNBACK, MV_DROPS_DISSOLVE,
        MV_DROPS_DISSOLVE_OFFS, MV_SOFT_DIST, MV_SOFT_BIAS, MV_RAINBOW_TEX, MV_USER_INTENSITY;

protected:
    // The shaders, the declaration and the buffers.
    void Init();
    // Makes a missing buffer and fills one whose device contents are not
    // the ones last filled, or that was filled before the device's last
    // reset (the quads are made anew further along the random sequence); a
    // buffer that cannot be made or locked stays unfilled.
    void CheckOrCreateBuffers();

    SharedRef<ISuperShader> m_Shaders[2]; // particles, sprites
    SharedRef<PixelShader> m_PixelShaders[PIXEL_SHADERS];
    SharedRef<VertexBuffer> m_VB;
    SharedRef<IndexBuffer> m_IB;
    SharedRef<ISuperShader> m_DropsVS;
    SharedRef<ISuperShader> m_DropsPS;
    int m_iVBContentID = -1;
    int m_iIBContentID = -1;
    uint m_iVBResets = 0; // the renderer's reset count at the last fill
    uint m_iIBResets = 0;

private:
    static void ReplaceTextures(Material* dst, const Material* src);
    static uint MV_USER_PMATERIAL;
};

} // namespace qlr
