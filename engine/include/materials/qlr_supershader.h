// Super shaders: one shader source of the renderer compiled for one profile
// together with every permutation of it a material class can ask for. A
// permutation is chosen by up to seven options, each a switch ("SHADOW")
// or a numbered option ("LTYPE[3]": values 0, 1, 2); the permutation index
// is o0 + o1*s1 + ... + o6*s6 with s_k the product of the value counts of
// the options before k. The material system shares one object among all
// requests that describe the same shader.
//
// Preloading fetches the permutations a class may ask for through the
// renderer's shader cache (compiled, or read from the cache on disk) at
// once, in one compile bracket, so that no shader is compiled while
// drawing; asking for a permutation only reads what the preloads fetched.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_defineset.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"

namespace qlr {

class MaterialSystem;
class PixelShader;
class RenderShader;
class VertexShader;
enum ProfileType : uint;

class QLR_API SuperShader : public RefCountObject {
public:
    QLR_MEMORY_OPERATORS
    SuperShader()
    {
        for (int& s : m_Strides)
            s = 1;
    }
    SuperShader(const SuperShader& other) : RefCountObject() { *this = other; }
    SuperShader& operator=(const SuperShader& other)
    {
        for (uint i = 0; i < 6; ++i)
            m_Strides[i] = other.m_Strides[i];
        return *this;
    }

    // The key of the material system's set (the profile takes no part).
    virtual uint GetHashValue() const = 0;
    // 0 when both describe the same shader, else a consistent order.
    virtual int Compare(const SuperShader* other) const = 0;
    // The compiled shader of a permutation (no reference added); null for a
    // permutation that was not preloaded or whose fetch failed, or for an
    // index past the permutations.
    virtual VertexShader* _GetVShader(uint index) const = 0;
    virtual PixelShader* _GetPShader(uint index) const = 0;
    // Fetches the permutations whose option values lie within the maxima
    // and that are not fetched yet (a failed one is tried again).
    virtual void Preload(int max0, int max1, int max2, int max3, int max4, int max5, int max6) = 0;
    virtual void PreloadAll() = 0;

    // The permutation index of seven option values; a value of 0 adds
    // nothing, so the strides of options a shader lacks are never read.
    uint Params2Index(int v0, int v1, int v2, int v3, int v4, int v5, int v6) const
    {
        const int rest[6] = {v1, v2, v3, v4, v5, v6};
        int index = v0;
        for (uint k = 0; k < 6; ++k)
            if (rest[k])
                index += rest[k] * m_Strides[k];
        return static_cast<uint>(index);
    }
    VertexShader* GetVShader(int v0 = 0, int v1 = 0, int v2 = 0, int v3 = 0, int v4 = 0, int v5 = 0, int v6 = 0) const
    {
        return _GetVShader(Params2Index(v0, v1, v2, v3, v4, v5, v6));
    }
    PixelShader* GetPShader(int v0 = 0, int v1 = 0, int v2 = 0, int v3 = 0, int v4 = 0, int v5 = 0, int v6 = 0) const
    {
        return _GetPShader(Params2Index(v0, v1, v2, v3, v4, v5, v6));
    }

    // Strides of options 1 to 6 (option 0 always has stride 1).
    int m_Strides[6];
};

class QLR_API ISuperShader : public SuperShader {
public:
    static constexpr uint MAX_OPTIONS = 7;
    // Base defines and options together.
    static constexpr uint MAX_DEFINES = 27;

    struct Option {
        uint kind; // 0 switch, 1 numbered
        uint count;
        const char* name; // pooled
    };

    // The name is lower-cased (first 256 characters) and pooled.
    ISuperShader(CStr name, ProfileType profile);
    ISuperShader(const ISuperShader& other);
    ISuperShader& operator=(const ISuperShader& other);
    // Leaves its owner's registry and releases its shaders.
    ~ISuperShader() override;

    uint GetHashValue() const override;
    int Compare(const SuperShader* other) const override;
    VertexShader* _GetVShader(uint index) const override;
    PixelShader* _GetPShader(uint index) const override;
    void Preload(int max0, int max1, int max2, int max3, int max4, int max5, int max6) override;
    void PreloadAll() override;

    // Appends one option per text of the null-terminated list; false (and
    // nothing added) when the options would pass seven.
    bool SetOptions(const char* const* options);
    // Adds the defines of the null-terminated list ("NAME" or "NAME=value").
    void AddDefines(const char* const* defines) { m_Defines.AddList(defines); }

    const char* GetName() const { return m_pName; }
    ProfileType GetProfile() const { return m_Profile; }
    MaterialSystem* GetOwner() const { return m_pOwner; }
    void SetOwner(MaterialSystem* owner) { m_pOwner = owner; }
    uint GetNumOptions() const { return m_iNumOptions; }
    const Option& GetOption(uint i) const { return m_Options[i]; }
    // The stride of option k (1 for option 0).
    uint GetStride(uint option) const
    {
        return option == 0 || option > 6 ? 1 : static_cast<uint>(m_Strides[option - 1]);
    }
    const DefineSet& GetDefines() const { return m_Defines; }
    // 0 until the first Preload.
    uint GetNumPermutations() const
    {
        ScopedLock lock(&m_Lock);
        return m_Shaders.Count();
    }
    // How many permutations are compiled so far.
    uint GetNumCompiled() const;

private:
    // The compiled shader of a permutation; null when it is not.
    RenderShader* GetEntry(uint index) const;
    // The defines of a permutation: the fixed ones, then the options'.
    uint MakeDefines(uint index, Define (&list)[MAX_DEFINES]) const;
    void ReleaseShaders();

    // One entry per permutation (none before the first Preload), filled by
    // the preloads; the drawing threads only read it, under the lock.
    mutable CriticalSection m_Lock;
    Array<RenderShader*> m_Shaders;
    DefineSet m_Defines;
    const char* m_pName = nullptr;
    ProfileType m_Profile;
    MaterialSystem* m_pOwner = nullptr;
    uint m_iNumOptions = 0;
    Option m_Options[MAX_OPTIONS] = {};
};

} // namespace qlr
