// Textures from image files: decoded at once straight into a new device
// texture (CreateTextureFromImage), or in the background into memory on the
// loader thread and applied to the texture on the render thread
// (LoadTextureResource); and the copy of image data into a texture.
#include <cstring>

#include "files/qlr_filestream.h"
#include "files/qlr_filesystem.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_filter.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

namespace gfx = plat::gfx9;

namespace {

uint AtLeast1(uint v)
{
    return v ? v : 1;
}

// Image data whose storage is a device texture, so that the image loader
// decodes straight into it. Levels the file lacks are filtered from the
// last one it gave when the loader is done.
class TextureImageData : public ImageData {
public:
    TextureImageData(IRenderer* renderer, CStr name) : m_pRenderer(renderer), m_pName(name.cstr()) {}
    ~TextureImageData() override { m_Texture.Reset(); }

    void Free() override { m_Texture.Reset(); }
    uint GetDataSize() override { return 0; }
    uint GetNumLevels() override { return m_Texture ? m_Texture->GetNumLevels() : 0; }

    // The level count is the texture's own, from the flags.
    uint Create(uint width, uint height, uint, TextureFormat format, uint flags, TextureUsage usage) override
    {
        std::memset(m_Written, 0, sizeof(m_Written));
        Texture* texture = m_pRenderer->CreateTextureWithFormat(CStr(m_pName), width, height, format, flags, usage);
        m_Texture.Attach(texture);
        return texture ? 0 : Renderer::RESULT_FAILED;
    }

    bool Lock(uint face, uint level, LockedRect& rect) override
    {
        Texture* texture = m_Texture;
        if (!texture || face >= 6 || level >= 32)
            return false;
        m_Written[face] |= 1u << level;
        if (texture->IsCube())
            return texture->LockCubeFace(CubeMapFaces(face), level, nullptr, rect, nullptr, false);
        return face == 0 && texture->Lock(level, nullptr, rect, nullptr, false);
    }

    void Unlock(uint face, uint level) override
    {
        Texture* texture = m_Texture;
        if (!texture)
            return;
        if (texture->IsCube())
            texture->UnlockCubeFace(CubeMapFaces(face), level);
        else
            texture->Unlock(level);
    }

    // Finds the first level some face lacks; when that is not level 0, the
    // levels from there are filtered from the one above.
    void Finnish() override
    {
        Texture* texture = m_Texture;
        if (!texture)
            return;
        const uint levels = texture->GetNumLevels();
        const uint faces = GetNumFaces();
        for (uint level = 0; level < levels && level < 32; ++level) {
            for (uint face = 0; face < faces; ++face) {
                if (!(m_Written[face] & (1u << level))) {
                    if (level > 0)
                        texture->FilterMipMaps(level - 1, TEXFILTER_BOX);
                    return;
                }
            }
        }
    }

    TextureFormat GetFormat() override { return m_Texture ? m_Texture->GetFormat() : TEXFMT_UNKNOWN; }
    uint GetWidth() override { return m_Texture ? m_Texture->GetWidth() : 0; }
    uint GetHeight() override { return m_Texture ? m_Texture->GetHeight() : 0; }
    uint GetNumFaces() override { return m_Texture && m_Texture->IsCube() ? 6 : 1; }

    Texture* GetTexture() const { return m_Texture; }

private:
    ResourceHolder<Texture> m_Texture;
    IRenderer* m_pRenderer;
    const char* m_pName;
    uint m_Written[6] = {};
};

} // namespace

Texture* IRenderer::CreateTextureFromImage(CStr name, CInputStream& stream, uint flags)
{
    auto* resources = dynamic_cast<ResourceManager*>(m_pResources);
    ImageLoader* loader = resources ? resources->GetImageLoader() : nullptr;
    if (!loader)
        return nullptr;
    TextureImageData image(this, name);
    ImageInfo info{};
    if (loader->Load(stream, info, resources->GetTextureDetail(), (flags & TEXFLAG_NOMIPMAPS) ? 1 : 0, flags,
                     &image) != 0)
        return nullptr;
    Texture* texture = image.GetTexture();
    if (texture)
        texture->AddRef();
    return texture;
}

// ---- Copy from image data -------------------------------------------------------------------

uint Texture::CopyData(ImageData& image, uint)
{
    if (!m_pTexture || image.GetWidth() != m_iWidth || image.GetHeight() != m_iHeight ||
        image.GetFormat() != m_Format)
        return Renderer::RESULT_FAILED;
    const uint textureLevels = GetNumLevels();
    const uint imageLevels = image.GetNumLevels();
    const uint levels = textureLevels < imageLevels ? textureLevels : imageLevels;
    const bool cube = IsCube();
    const uint faces = cube ? 6 : 1;
    const bool block = IsBlockFormat(m_Format);
    const uint stride = GetFormatStride(m_Format);
    for (uint face = 0; face < faces; ++face) {
        uint width = image.GetWidth();
        uint height = image.GetHeight();
        for (uint level = 0; level < levels; ++level, width = AtLeast1(width / 2), height = AtLeast1(height / 2)) {
            LockedRect from;
            if (!image.Lock(face, level, from))
                continue;
            LockedRect to;
            SurfaceDesc levelDesc{};
            if (DescribeLevel(level, levelDesc) && levelDesc.width == width && levelDesc.height == height &&
                LockLevel(face, level, nullptr, to, false)) {
                // Every format with a known size is copied row by row: the
                // block formats by rows of blocks.
                uint rowBytes = block ? GetBlockCount(width, 4) * stride : width * stride;
                const uint rows = block ? GetBlockCount(4, height) : height;
                if (from.Pitch > 0 && uint(from.Pitch) < rowBytes)
                    rowBytes = uint(from.Pitch);
                if (to.Pitch > 0 && uint(to.Pitch) < rowBytes)
                    rowBytes = uint(to.Pitch);
                if (from.pBits && to.pBits && from.Pitch > 0 && to.Pitch > 0) {
                    for (uint row = 0; row < rows; ++row)
                        std::memcpy(static_cast<uchar*>(to.pBits) + size_t(row) * uint(to.Pitch),
                                    static_cast<const uchar*>(from.pBits) + size_t(row) * uint(from.Pitch), rowBytes);
                }
                UnlockLevel(face, level);
            }
            image.Unlock(face, level);
        }
    }
    if (!block && levels > 0 && textureLevels > levels)
        FilterMipMaps(levels - 1, TEXFILTER_BOX);
    return 0;
}

// ---- Background loading ------------------------------------------------------------------------

LoadTextureResource::LoadTextureResource(Texture* texture, uint flags, TextureUsage usage, int priority,
                                         uint levelOffset)
    : LoadResource(texture), m_iFlags(flags), m_iUsage(usage), m_iLevelOffset(levelOffset)
{
    m_iPriority = priority;
    if (texture)
        texture->AddRef();
}

LoadTextureResource::~LoadTextureResource()
{
    if (Texture* texture = GetTexture()) {
        texture->FinishLoading(this);
        texture->Release();
    }
}

bool LoadTextureResource::DoLoad()
{
    m_bDecoded = false;
    Texture* texture = GetTexture();
    ResourceManager* manager = texture && texture->GetManager() ? texture->GetManager() : g_pResources;
    FileSystem* fs = GetFileSystem();
    ImageLoader* loader = manager ? manager->GetImageLoader() : nullptr;
    if (!texture || !fs || !loader)
        return false;
    // A reload of a texture that was loaded at once has no handle but its
    // file's name, which came from data: only a name inside the mounts.
    const int handle = texture->GetFileHandle();
    VFile* file = handle != -1 ? fs->Open(handle, FILEMODE_READ)
                               : (m_Name.IsEmpty() ? nullptr : fs->OpenChecked(m_Name.cstr(), FILEMODE_READ));
    if (!file)
        return false;
    CFileInputStream stream(file, false);
    ImageInfo info{};
    m_bDecoded = loader->Load(stream, info, manager->GetTextureDetail() + m_iLevelOffset,
                              (m_iFlags & TEXFLAG_NOMIPMAPS) ? 1 : 0, m_iFlags, &m_Image) == 0;
    if (!m_bDecoded)
        m_Image.Free();
    return m_bDecoded;
}

void LoadTextureResource::Apply()
{
    Texture* target = GetTexture();
    IRenderer* renderer = target ? target->GetDevice() : nullptr;
    if (!m_bDecoded || !renderer || m_Image.GetNumLevels() == 0) {
        m_Image.Free(); // the placeholder stays
        return;
    }
    uint flags = m_iFlags;
    if (m_Image.GetNumLevels() == 1)
        flags |= TEXFLAG_NOMIPMAPS;
    Texture* fresh = renderer->CreateTextureWithFormat(CStr(), m_Image.GetWidth(), m_Image.GetHeight(),
                                                       m_Image.GetFormat(), flags, m_iUsage);
    if (fresh) {
        fresh->CopyData(m_Image, flags);
        target->Swap(fresh);
        target->ClearFlags(TEXFLAG_BORROWED);
        target->SetFlags(TEXFLAG_LOADED);
    }
    m_Image.Free();
    if (fresh)
        fresh->Release(); // anonymous: destroyed with the placeholder's device texture
}

} // namespace qlr
