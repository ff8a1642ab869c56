// gfx9 device resources: surfaces, 2D and cube textures, vertex and index
// buffers, vertex declarations, shaders, queries and swap chains. Their bytes
// live in memory; locks hand out that memory after checking the range, and
// copies between resources (Device) are exact.
#pragma once
#include "plat_gfx9.h"

#include <string>
#include <vector>

namespace plat::gfx9 {

class BaseTexture;

// A rectangle of pixels (or of 4x4 blocks for block formats) with a row
// pitch. A surface that belongs to a texture shares the texture's reference
// count: AddRef and Release go to the texture.
class Surface : public Object {
public:
    uint32_t AddRef() override;
    uint32_t Release() override;

    Result GetDesc(SurfaceDesc* out) const;
    // Locks the whole surface (rect null) or a rectangle of it. Fails with
    // ERR_INVALIDCALL for a surface that cannot be locked (multisampled,
    // depth-stencil, a default-pool texture level without dynamic usage), a
    // rectangle outside the surface or not on block bounds, or a surface
    // locked already.
    Result LockRect(LockedRect* out, const Rect* rect, uint32_t flags);
    Result UnlockRect();

    // The texture this surface is a level of (null for a standalone one).
    BaseTexture* GetContainer() const { return m_pContainer; }
    uint32_t GetLevel() const { return m_iLevel; }
    uint32_t GetFace() const { return m_iFace; }

    uint32_t GetWidth() const { return m_Desc.width; }
    uint32_t GetHeight() const { return m_Desc.height; }
    uint32_t GetFormat() const { return m_Desc.format; }
    uint32_t GetPool() const { return m_Desc.pool; }
    uint32_t GetUsage() const { return m_Desc.usage; }
    uint32_t GetMultiSampleType() const { return m_Desc.multiSampleType; }
    bool IsLocked() const { return m_bLocked; }
    bool IsLockable() const { return m_bLockable; }

    // The memory, for tests and the helpers of this layer: Rows() rows of
    // RowBytes() bytes, Pitch() bytes apart (rows of blocks for block
    // formats). Reading or writing it is no device call. The writable form
    // gives the surface a new content stamp: write through it before the
    // surface's next device call.
    uint8_t* Bits()
    {
        Touch();
        return m_Bytes.data();
    }
    const uint8_t* Bits() const { return m_Bytes.data(); }
    // The stamp of the memory's content. Every write (a lock, a device copy
    // or fill, a shaded draw, the writable Bits()) takes a new one, which no
    // other content of any surface ever had.
    uint64_t GetContentStamp() const { return m_iStamp; }
    uint32_t Pitch() const { return m_iPitch; }
    uint32_t Rows() const { return m_iRows; }
    uint32_t RowBytes() const { return m_iRowBytes; }
    size_t GetMemorySize() const { return m_Bytes.size(); }

    void Describe(char* out, size_t size) const override;

private:
    friend class Device;
    friend class BaseTexture;
    friend class Texture;
    friend class CubeTexture;
    friend class SwapChain;
    Surface(Device* device, BaseTexture* container);
    ~Surface() override;
    // The device of the surface, or of its container.
    Device* OwnerDevice() const;
    // Sizes the memory for the description; false when refused.
    bool Allocate(const SurfaceDesc& desc, uint32_t pitchPadding, bool lockable);
    // A new content stamp, after (or before) a write.
    void Touch();
    // Writes the pixel pattern over a rectangle (already clipped), and a
    // copy of a rectangle of another surface, stretched by point sampling
    // (both checked by the device). Neither writes when the surface holds
    // what it would write already: its last write was the same fill, or the
    // same copy from the same content, and nothing was written since.
    void FillRect(const Rect& r, const uint8_t* pixel, uint32_t size);
    void StretchFrom(const Surface& source, const Rect& from, const Rect& to);

    // The last fill or copy into the surface, and the stamp it left.
    struct LastWrite {
        uint64_t stamp = 0;
        uint64_t sourceStamp = 0; // 0 for a fill
        Rect from = {};
        Rect to = {};
        uint8_t pattern[16] = {};
        uint32_t patternSize = 0;
    };
    // True when the surface holds what the write would leave.
    bool Holds(const LastWrite& write) const;
    void Remember(LastWrite write);

    SurfaceDesc m_Desc = {};
    BaseTexture* m_pContainer;
    uint32_t m_iLevel = 0;
    uint32_t m_iFace = 0;
    std::vector<uint8_t> m_Bytes;
    uint32_t m_iPitch = 0;
    uint32_t m_iRows = 0;
    uint32_t m_iRowBytes = 0;
    bool m_bLockable = true;
    bool m_bLocked = false;
    uint64_t m_iCharged = 0;
    uint64_t m_iStamp = 0;
    LastWrite m_LastWrite;
};

// The part of 2D and cube textures that samplers see.
class BaseTexture : public Object {
public:
    uint32_t GetType() const; // RTYPE_TEXTURE or RTYPE_CUBETEXTURE
    // 1 for a texture with automatic mipmaps.
    uint32_t GetLevelCount() const { return m_iLevels; }
    uint32_t GetFormat() const { return m_iFormat; }
    uint32_t GetPool() const { return m_iPool; }
    uint32_t GetUsage() const { return m_iUsage; }
    uint32_t GetWidth() const { return m_iWidth; }
    uint32_t GetHeight() const { return m_iHeight; }
    uint32_t GetFaceCount() const { return m_iFaces; }
    Result SetAutoGenFilterType(uint32_t filter);
    uint32_t GetAutoGenFilterType() const { return m_iAutoGenFilter; }
    // Nothing to do: automatic mipmaps keep only their top level.
    void GenerateMipSubLevels() {}

    // The surface of a face's level without a reference (null when out of
    // range); for this layer's helpers and tests.
    Surface* PeekLevel(uint32_t face, uint32_t level) const;
    size_t GetMemorySize() const;

    void Describe(char* out, size_t size) const override;

protected:
    friend class Device;
    BaseTexture(ObjectKind kind, Device* device);
    ~BaseTexture() override;
    bool Allocate(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces, uint32_t usage, uint32_t format,
                  uint32_t pool, uint32_t pitchPadding);
    Result GetLevelSurface(uint32_t face, uint32_t level, Surface** out);
    Result LockLevel(uint32_t face, uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags);
    Result UnlockLevel(uint32_t face, uint32_t level);

    std::vector<Surface*> m_Levels; // face-major
    uint32_t m_iWidth = 0;
    uint32_t m_iHeight = 0;
    uint32_t m_iLevels = 0;
    uint32_t m_iFaces = 1;
    uint32_t m_iUsage = 0;
    uint32_t m_iFormat = 0;
    uint32_t m_iPool = 0;
    uint32_t m_iAutoGenFilter = 3; // linear
    uint64_t m_iCharged = 0;
};

class Texture : public BaseTexture {
public:
    Result GetLevelDesc(uint32_t level, SurfaceDesc* out) const;
    Result GetSurfaceLevel(uint32_t level, Surface** out) { return GetLevelSurface(0, level, out); }
    Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags)
    {
        return LockLevel(0, level, out, rect, flags);
    }
    Result UnlockRect(uint32_t level) { return UnlockLevel(0, level); }

private:
    friend class Device;
    explicit Texture(Device* device) : BaseTexture(ObjectKind::Texture, device) {}
};

class CubeTexture : public BaseTexture {
public:
    Result GetLevelDesc(uint32_t level, SurfaceDesc* out) const;
    Result GetCubeMapSurface(uint32_t face, uint32_t level, Surface** out)
    {
        return GetLevelSurface(face, level, out);
    }
    Result LockRect(uint32_t face, uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags)
    {
        return LockLevel(face, level, out, rect, flags);
    }
    Result UnlockRect(uint32_t face, uint32_t level) { return UnlockLevel(face, level); }

private:
    friend class Device;
    explicit CubeTexture(Device* device) : BaseTexture(ObjectKind::CubeTexture, device) {}
};

// Vertex and index buffers. Locks nest; every lock is range checked.
class Buffer : public Object {
public:
    // Size 0 locks from the offset to the end.
    Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags);
    Result Unlock();
    Result GetDesc(BufferDesc* out) const;

    uint32_t GetSize() const { return uint32_t(m_Bytes.size()); }
    uint32_t GetUsage() const { return m_Desc.usage; }
    uint32_t GetPool() const { return m_Desc.pool; }
    bool IsLocked() const { return m_iLocks > 0; }
    // The memory, for tests (no device call).
    uint8_t* Bits() { return m_Bytes.data(); }
    const uint8_t* Bits() const { return m_Bytes.data(); }

    void Describe(char* out, size_t size) const override;

protected:
    friend class Device;
    Buffer(ObjectKind kind, Device* device) : Object(kind, device) {}
    ~Buffer() override;

    BufferDesc m_Desc = {};
    std::vector<uint8_t> m_Bytes;
    int m_iLocks = 0;
    uint64_t m_iCharged = 0;
};

class VertexBuffer : public Buffer {
private:
    friend class Device;
    explicit VertexBuffer(Device* device) : Buffer(ObjectKind::VertexBuffer, device) {}
};

class IndexBuffer : public Buffer {
public:
    uint32_t GetFormat() const { return m_Desc.format; }

private:
    friend class Device;
    explicit IndexBuffer(Device* device) : Buffer(ObjectKind::IndexBuffer, device) {}
};

class VertexDeclaration : public Object {
public:
    // Copies the elements with the end marker; *count receives their number
    // (end marker included). With out null only the count is given.
    Result GetDeclaration(VertexElement* out, uint32_t* count) const;
    const std::vector<VertexElement>& Elements() const { return m_Elements; }

    void Describe(char* out, size_t size) const override;

private:
    friend class Device;
    explicit VertexDeclaration(Device* device) : Object(ObjectKind::VertexDeclaration, device) {}
    std::vector<VertexElement> m_Elements;
};

// A vertex or pixel shader made from a checked blob. Blobs of the shader
// compiler stand-in (plat_gfx9_shader.h) name their shader: its name, the
// macros it was compiled with and a hash of its preprocessed text. The
// device takes a blob at once, checking only its frame (version, end and
// the bounds of its comments); what the blob says is read out (the shader
// translated) by the first draw that binds the shader, or by the first
// question about it.
class Shader : public Object {
public:
    Result GetFunction(void* out, uint32_t* size) const;
    const std::string& GetName() const { return Translated().name; }
    const std::string& GetMacros() const { return Translated().macros; }
    uint64_t GetHash() const { return Translated().hash; }
    uint32_t GetVersion() const { return m_iVersion; }
    // "name[macros]", or "#id" for a blob that names nothing.
    const std::string& Label() const { return Translated().label; }
    // Whether a draw has bound the shader since it was made, and how many
    // draws it took part in.
    bool IsBound() const { return m_bBound; }
    uint64_t GetDrawCount() const { return m_iDraws; }

    void Describe(char* out, size_t size) const override;

protected:
    friend class Device;
    struct Translation {
        bool done = false;
        std::string name;
        std::string macros;
        std::string label;
        uint64_t hash = 0;
    };
    Shader(ObjectKind kind, Device* device) : Object(kind, device) {}
    const Translation& Translated() const;
    std::vector<uint8_t> m_Code;
    mutable Translation m_Translation;
    uint32_t m_iVersion = 0;
    bool m_bBound = false;
    uint64_t m_iDraws = 0;
};

class VertexShader : public Shader {
private:
    friend class Device;
    explicit VertexShader(Device* device) : Shader(ObjectKind::VertexShader, device) {}
};

class PixelShader : public Shader {
private:
    friend class Device;
    explicit PixelShader(Device* device) : Shader(ObjectKind::PixelShader, device) {}
};

// Event (8) and occlusion (9) queries. Their answers come from the device's
// query script (Device::SetEventQueryPolls, Device::ScriptOcclusionResult).
class Query : public Object {
public:
    uint32_t GetType() const { return m_iType; }
    uint32_t GetDataSize() const { return 4; }
    // ISSUE_BEGIN (occlusion only) or ISSUE_END.
    Result Issue(uint32_t flags);
    // OK with the data, S_FALSE while not ready, ERR_DEVICELOST while the
    // device is lost, ERR_INVALIDCALL for a query never ended or a size that
    // does not fit.
    Result GetData(void* data, uint32_t size, uint32_t flags);

    void Describe(char* out, size_t size) const override;

private:
    friend class Device;
    Query(Device* device, uint32_t type) : Object(ObjectKind::Query, device), m_iType(type) {}
    uint32_t m_iType;
    bool m_bBegun = false;
    bool m_bEnded = false;
    uint32_t m_iPollsLeft = 0;
    uint32_t m_iReadyAtPresent = 0; // 0: ready when the polls are used up
    uint32_t m_iResult = 0;
};

class SwapChain : public Object {
public:
    Result GetBackBuffer(uint32_t index, uint32_t type, Surface** out);
    Result GetPresentParameters(PresentParameters* out) const;
    // Presents the back buffer; ERR_DEVICELOST while the device is lost.
    Result Present(const Rect* source, const Rect* dest, void* window, uint32_t flags);
    uint32_t GetPresentCount() const { return m_iPresents; }

    void Describe(char* out, size_t size) const override;

private:
    friend class Device;
    explicit SwapChain(Device* device) : Object(ObjectKind::SwapChain, device) {}
    ~SwapChain() override;
    PresentParameters m_Params;
    std::vector<Surface*> m_BackBuffers;
    uint32_t m_iPresents = 0;
};

} // namespace plat::gfx9
