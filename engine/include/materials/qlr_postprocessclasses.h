// The material classes the post-process effects draw their full-screen
// passes with, as the material system sees them: names, abstractness and
// types (every effect also answers "PostprocessEffect"), and the accessors
// through which the effects pick their shaders, most of them by a super
// shader's permutation index. The effects fill the shaders; until they do,
// the accessors answer null. Accessors add no reference.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class ISuperShader;
class IndexBuffer;
class PixelShader;
class Texture;
class VertexBuffer;
class VertexShader;

// How a down-size pass combines the samples it reads; the effects give the
// four modes their meaning.
enum DownsizeMode : uint {
    DOWNSIZE_MODE0 = 0,
    DOWNSIZE_MODE1,
    DOWNSIZE_MODE2,
    DOWNSIZE_MODE3,
    DOWNSIZE_MODES
};

class QLR_API MatPostprocess : public MaterialClass {
public:
    static constexpr uint SCREEN_SPACE_SHADERS = 5;
    static constexpr uint DOWNSIZE_SIZES = 5;
    static constexpr uint DOWNSIZE_SHADERS = DOWNSIZE_SIZES * DOWNSIZE_MODES;
    // What InitPostprocessShaders builds: the screen quad's declaration,
    // the down-size shaders (sample counts 1 to 4, four modes, plain and
    // clamped), the Gaussian blur (plain and clamped) and the screen-space
    // vertex shaders passing on 0 to 4 texture coordinates.
    enum ShaderFlags : uint {
        PP_DECLARATION = 1,
        PP_DOWNSIZE = 2,
        PP_GAUSS = 4,
        PP_SCREENSPACE = 8,
        PP_ALL = 15,
    };
    // Bytes of one screen-quad vertex: a position and the corner number.
    static constexpr uint QUAD_STRIDE = 16;

    explicit MatPostprocess(MaterialSystem* system);
    MatPostprocess(const MatPostprocess& other);
    MatPostprocess& operator=(const MatPostprocess& other);
    ~MatPostprocess() override;

    const char* GetName() const override { return "PostprocessEffect"; }
    bool IsAbstract() const override { return true; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement*) override { return 0; }
    void OnSet(const MaterialHost*, PassType) override {}
    void RenderPass(const MaterialHost*, PassType, Material*, IMesh*, void*) override {}
    // Every variable of the class the material holds no value for takes its
    // default.
    void OnMaterialFinalize(Material* material) override;

    // Builds what the flags ask for through the system's renderer (nothing
    // without one); a shader that does not compile stays null.
    void InitPostprocessShaders(uint flags);

    // Null past the tables.
    VertexShader* GetScreenSpaceVS(uint i) const;
    PixelShader* GetDownSizePS(uint size, DownsizeMode mode, bool alternative) const;
    PixelShader* GetGaussPS(bool alternative) const { return m_GaussPS[alternative ? 1 : 0].Get(); }
    uint GetVertexDeclaration() const { return m_iVertexDeclaration; }

protected:
    // The pixel shader of permutation a + b * s1 + c * s2 of a super shader
    // (s1, s2: the strides of its options 1 and 2); null without one.
    static PixelShader* PixelAt(const ISuperShader* shader, uint a, uint b, uint c);
    static VertexShader* VertexAt(const ISuperShader* shader, uint index);
    // No declaration and no shaders.
    void InitInternal();

    uint m_iVertexDeclaration = 0;
    SharedRef<VertexShader> m_ScreenSpaceVS[SCREEN_SPACE_SHADERS];
    SharedRef<PixelShader> m_DownSizePS[2][DOWNSIZE_SHADERS];
    SharedRef<PixelShader> m_GaussPS[2];
};

// Not registered by the engine: the colour effect makes its own.
class QLR_API MatColors : public MatPostprocess {
public:
    explicit MatColors(MaterialSystem* system);
    MatColors(const MatColors& other);
    MatColors& operator=(const MatColors& other);
    ~MatColors() override;
    const char* GetName() const override { return "ColorsEffect"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;

    PixelShader* GetPixelShader() const { return m_PixelShader.Get(); }
    VertexShader* GetVertexShader() const { return m_VertexShader.Get(); }
    uint GetVertexDeclaration() const { return m_iColorsDeclaration; }

protected:
    SharedRef<PixelShader> m_PixelShader;
    SharedRef<VertexShader> m_VertexShader;
    uint m_iColorsDeclaration = 0;
};

// The stand-alone anti-aliasing class: the screen quad, the screen-space
// vertex shaders and the "ps_FXAA" set over the flags "FULL" and "DEBUG",
// which no pass draws with (smart gamma's final pass anti-aliases).
class QLR_API MatFXAA : public MatPostprocess {
public:
    explicit MatFXAA(MaterialSystem* system);
    MatFXAA(const MatFXAA& other);
    MatFXAA& operator=(const MatFXAA& other);
    ~MatFXAA() override;
    const char* GetName() const override { return "FXAAEffect"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;

    // The permutation with the flags "FULL" and "DEBUG" as given.
    PixelShader* GetPixelShader(bool full, bool debug) const
    {
        return PixelAt(m_Shader.Get(), full ? 1u : 0u, debug ? 1u : 0u, 0);
    }

protected:
    SharedRef<ISuperShader> m_Shader;
};

} // namespace qlr
