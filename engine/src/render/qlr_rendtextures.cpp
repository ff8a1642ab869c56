// The textures the resource manager asks the renderer for. They keep their
// contents as images in memory (resources/qlr_texture.h), decoded with the
// image loader of the resource manager made over the renderer; they do not
// live on the device yet.
#include <cstring>

#include "render/qlr_irenderer.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_texture.h"

namespace qlr {

Texture* IRenderer::CreateTextureWithFormat(CStr name, uint width, uint height, uint format, uint flags, uint usage)
{
    TextureContents* contents = new TextureContents;
    if (!contents)
        return nullptr;
    uint levels = (flags & TEXFLAG_FIRSTLEVEL) ? 1 : 0;
    if (!levels) {
        // A full chain down to one pixel.
        for (uint side = width > height ? width : height; side; side >>= 1)
            ++levels;
    }
    if (contents->image.Create(width, height, levels, format, flags, usage) != 0) {
        delete contents;
        return nullptr;
    }
    for (uint face = 0; face < contents->image.GetNumFaces(); ++face)
        std::memset(contents->image.GetLevelData(face, 0), 0,
                    contents->image.GetDataSize() / contents->image.GetNumFaces());
    Texture* texture = new Texture(this, name.cstr(), contents, flags, static_cast<TextureUsage>(usage));
    if (!texture) {
        contents->Release();
        return nullptr;
    }
    return texture;
}

Texture* IRenderer::CreateTexture(CStr name, Texture* source, uint flags)
{
    if (!source)
        return nullptr;
    TextureContents* contents = source->GetContents();
    if (contents)
        contents->AddRef();
    Texture* texture = new Texture(this, name.cstr(), contents, flags, source->GetUsage());
    if (!texture && contents)
        contents->Release();
    return texture;
}

Texture* IRenderer::CreateTextureFromImage(CStr name, CInputStream& stream, uint flags)
{
    if (!m_pResources || !m_pResources->GetImageLoader())
        return nullptr;
    TextureContents* contents = new TextureContents;
    if (!contents)
        return nullptr;
    ImageInfo info{};
    uint err = m_pResources->GetImageLoader()->Load(stream, info, m_pResources->GetTextureDetail(), (flags >> 6) & 1,
                                                    flags, &contents->image);
    if (err) {
        delete contents;
        return nullptr;
    }
    Texture* texture = new Texture(this, name.cstr(), contents, flags, TextureUsage(9));
    if (!texture) {
        contents->Release();
        return nullptr;
    }
    return texture;
}

} // namespace qlr
