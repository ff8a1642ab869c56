// Feeds arbitrary bytes as a texture file: decoded at once into a new device
// texture (CreateTextureFromImage), and loaded in the background into a
// texture that shows a placeholder (a LoadTextureResource's DoLoad, then its
// Apply). The last byte picks the texture flags and the texture detail. A
// failed background load leaves the placeholder in place; a successful one
// leaves a loaded texture of the image's size. Textures are at most 256
// texels a side (the device refuses more), and images larger than that are
// not decoded into memory.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/qlr_stream.h"
#include "files/qlr_compresseddds.h"
#include "files/qlr_imageloader.h"
#include "fuzz_render_common.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"

using namespace qlr;

namespace {

// The size the file claims, by the recognizers the loader uses; false when
// none takes it.
bool Claimed(const uint8_t* data, size_t size, ImageInfo& info)
{
    ImageRecognizer* (*makers[])() = {CreateCompressedDDSRecognizer, CreateDDSRecognizer, CreateTGARecognizer};
    for (auto make : makers) {
        ImageRecognizer* recognizer = make();
        CBufferInputStream stream(data, int(size));
        ImageCodec* codec = nullptr;
        info = ImageInfo{};
        const uint r = recognizer->Recognize(stream, codec, info);
        delete codec;
        delete recognizer;
        if (r == 0)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzrender::InputLines inputLines;
    static fuzzrender::World* world = fuzzrender::MakeWorld("");
    static IResourceManager* manager = [] {
        auto* m = new IResourceManager(world->renderer);
        m->SetCurrent();
        return m;
    }();
    if (size == 0)
        return 0;
    const uint8_t pick = data[size - 1];
    const uint flags = ((pick & 1) ? uint(TEXFLAG_NOMIPMAPS) : 0u) | ((pick & 2) ? uint(TEXFLAG_CUBE) : 0u) |
                       ((pick & 4) ? uint(TEXFLAG_NOSIZELIMIT) : 0u);
    manager->SetTextureDetail((pick >> 4) & 3);
    ImageInfo info{};
    const bool small = Claimed(data, size, info) ? uint64_t(info.Width) * info.Height <= 256 * 256 : true;

    // At once, straight into a device texture.
    {
        CBufferInputStream stream(data, int(size));
        Texture* texture = world->renderer->CreateTextureFromImage("fz", stream, flags);
        if (texture)
            texture->Release();
    }

    // In the background, behind a placeholder.
    if (!small)
        return 0;
    const std::string path = world->data + "/fz.dds";
    fuzzrender::WriteFile(path, data, size);
    Texture* target = Texture::From(manager->CreatePlaceholderTexture("fzload", flags | TEXFLAG_ONDEMAND, 0));
    if (!target)
        __builtin_trap();
    VFile* file = world->fs->Open("fz.dds", FILEMODE_READ | FILEMODE_NOPREREAD);
    if (!file)
        __builtin_trap();
    target->SetFileHandle(file->GetHandle());
    file->Close();
    plat::gfx9::BaseTexture* placeholder = target->GetD3DTexture();
    auto* request = new LoadTextureResource(target, flags | TEXFLAG_ONDEMAND, 0, 0, 0);
    const bool decoded = request->DoLoad();
    request->Apply();
    if (!decoded && (target->GetD3DTexture() != placeholder || target->IsFlagSet(TEXFLAG_LOADED)))
        __builtin_trap();
    if (target->IsFlagSet(TEXFLAG_LOADED) && (!target->GetD3DTexture() || target->IsFlagSet(TEXFLAG_BORROWED)))
        __builtin_trap();
    delete request;
    target->Release();
    std::remove(path.c_str());
    return 0;
}
