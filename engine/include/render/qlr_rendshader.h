// Shaders: every vertex and pixel shader is asked of the renderer by a
// definition (a name, a profile and a set of preprocessor defines); the
// renderer keeps one shader object per distinct definition for its whole
// life. The byte code comes from a cache file under "shadercache/", compiled
// from "shaders/" + name + ".hlsl" when the cache file is missing, older than
// its source, or the whole cache is out of date by its version file.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_defineset.h"
#include "render/qlr_renddeviceresource.h"
#include "render/qlr_renderer.h"

namespace plat::gfx9 {
class Device;
class VertexShader;
class PixelShader;
} // namespace plat::gfx9

namespace qlr {

class CInputStream;

// Profiles 0 to 3 make vertex shaders, 4 to 6 pixel shaders.
enum ProfileType : uint {
    PROFILE_NONE = 0,
    PROFILE_VS_2_0 = 1,
    PROFILE_VS_2_A = 2,
    PROFILE_VS_3_0 = 3,
    PROFILE_PS_2_0 = 4,
    PROFILE_PS_2_A = 5,
    PROFILE_PS_3_0 = 6,
};
constexpr uint PROFILE_COUNT = 7;

// The compiler profile ("vs_3_0"; "" for PROFILE_NONE and values past the
// table) and the cache file suffix ("$30").
QLR_API const char* GetProfileName(ProfileType profile);
QLR_API const char* GetProfileSuffix(ProfileType profile);
inline bool IsPixelProfile(ProfileType profile)
{
    return profile >= PROFILE_PS_2_0;
}

class QLR_API ShaderDef {
public:
    // Names longer than this are refused.
    static constexpr uint MAX_NAME = 255;

    ShaderDef() = default;
    ShaderDef(CStr name, ProfileType profile);

    // Lower-cases the name and pools it; an empty (or too long) name leaves
    // the name null.
    void SetName(CStr name);
    // Adds a define (its texts pooled), sorted, exact duplicates dropped.
    void Add(const Define& define);
    const char* GetName() const { return m_pName; }
    ProfileType GetProfile() const { return m_Profile; }
    const DefineSet& GetDefines() const { return m_Defines; }
    DefineSet& GetDefines() { return m_Defines; }

    // The address of the pooled name plus, for every define, the addresses
    // of its name and value: no text is hashed.
    uint Hash() const;
    // The same name pointer and profile, and defines equal by text.
    bool Equals(const ShaderDef& other) const;

private:
    const char* m_pName = nullptr;
    ProfileType m_Profile = PROFILE_NONE;
    DefineSet m_Defines;
};

// A shader of the renderer: a device resource that keeps its device object
// across a device reset (it is managed) and holds the definition it was
// asked by.
class QLR_API RenderShader : public DeviceResource {
public:
    static constexpr uint TYPE_ID = TYPEID_RENDERSHADER;
    bool HasType(uint id) const override { return id == TYPE_ID || DeviceResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "RenderShader"; }

    RenderShader(IRenderer* renderer, const ShaderDef& def);
    // Leaves the renderer's shader set and table.
    ~RenderShader() override;

    uint GetMemorySize() override { return 0; }
    const char* GetName() override { return m_Def.GetName(); }
    const ShaderDef& GetDef() const { return m_Def; }
    // Replaces the device shader with one made from the whole stream; false
    // (and no device shader) when the stream is closed, short, or its bytes
    // are not shader code of the definition's profile.
    virtual bool Load(CInputStream& stream) = 0;
    // Whether a device shader is held.
    virtual bool IsLoaded() const = 0;

    // The checks the cache bytes pass before they reach the device: a size
    // that is a multiple of 4 (at least two tokens), the version token of
    // the profile first and the end token last.
    static bool CheckCode(const void* code, uint size, ProfileType profile);

protected:
    // Reads the rest of the stream and checks it; false on any failure.
    bool ReadCode(CInputStream& stream, Array<uchar>& code, uint& size) const;
    // The device to create the shader on, with the checked code read; null
    // when there is no device or the code does not pass.
    plat::gfx9::Device* ReadCodeForDevice(CInputStream& stream, Array<uchar>& code, uint& size) const;

    ShaderDef m_Def;
};

class QLR_API VertexShader : public RenderShader {
public:
    static constexpr uint TYPE_ID = TYPEID_VERTEXSHADER;
    bool HasType(uint id) const override { return id == TYPE_ID || RenderShader::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "VertexShader"; }

    using RenderShader::RenderShader;
    ~VertexShader() override;
    void Free() override;
    bool Load(CInputStream& stream) override;
    bool IsLoaded() const override { return m_pShader != nullptr; }
    plat::gfx9::VertexShader* GetD3DShader() const { return m_pShader; }

private:
    plat::gfx9::VertexShader* m_pShader = nullptr;
};

class QLR_API PixelShader : public RenderShader {
public:
    static constexpr uint TYPE_ID = TYPEID_PIXELSHADER;
    bool HasType(uint id) const override { return id == TYPE_ID || RenderShader::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "PixelShader"; }

    using RenderShader::RenderShader;
    ~PixelShader() override;
    void Free() override;
    bool Load(CInputStream& stream) override;
    bool IsLoaded() const override { return m_pShader != nullptr; }
    plat::gfx9::PixelShader* GetD3DShader() const { return m_pShader; }

private:
    plat::gfx9::PixelShader* m_pShader = nullptr;
};

// The cache file name of a definition ("shadercache/ps_color$30$A$B$1.pso")
// and the variant text of its macros ("/D A /D B=1 /D DX9 ... "); false when
// the name does not fit 256 characters or the definition has no name.
QLR_API bool GetShaderCacheName(const ShaderDef& def, char* out, uint size);
QLR_API void GetShaderVariantText(const ShaderDef& def, BaseString<CStrTraits>& out);

// The version file's text and the bound of defines one definition carries.
constexpr const char* SHADER_CACHE_VERSION = "00000094";
constexpr uint MAX_SHADER_DEFINES = 96;
constexpr uint MAX_SHADER_INCLUDE_DEPTH = 32;

// Forgets the module's version check and source times (for tests that start
// a fresh run in the same process).
QLR_API void ResetShaderCacheState();

} // namespace qlr
