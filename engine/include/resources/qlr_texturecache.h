// The resource manager's textures: shared by lower-case name without
// extension, loaded at once on the main thread or in the background behind a
// placeholder, and reloaded when the texture detail changes. Each manager
// made over a renderer owns one cache, which that renderer makes (the
// textures are its device resources), and forwards its texture calls to it;
// the textures in its tables name the manager as theirs, and background
// loads go through the manager's queue.
#pragma once
#include "common/qlr_memory.h"
#include "common/qlr_strings.h"
#include "core/qlr_services.h"
#include "files/qlr_textureformat.h"

namespace qlr {

class QLR_API TextureCache : public TextureCacheService {
public:
    QLR_MEMORY_OPERATORS
    // The cache a renderer made (null for null).
    static TextureCache* From(TextureCacheService* cache) { return static_cast<TextureCache*>(cache); }
    virtual ~TextureCache() = default;

    virtual RendererService* GetRenderer() const = 0;
    // The four one-pixel placeholder textures, by usage.
    virtual void CreatePlaceholders() = 0;
    virtual void ReleasePlaceholders() = 0;

    // Enters a texture (leaving its previous manager); false when it is null
    // or already the manager's.
    virtual bool Add(TextureService* texture) = 0;
    // False when the texture is not the manager's.
    virtual bool Remove(TextureService* texture) = 0;
    // The texture of that name with one more reference, or null.
    virtual TextureService* Get(CStr name) = 0;
    // The named texture, loaded and entered when it is not yet in the tables.
    virtual TextureService* CreateFromFile(CStr name, uint flags, TextureUsage usage, int priority) = 0;
    // Loads the name with the first image extension found, outside the
    // tables; in the background behind a placeholder with the on-demand flag
    // or off the main thread.
    virtual TextureService* LoadAny(CStr name, uint flags, TextureUsage usage, int priority) = 0;
    // A copy of the placeholder for the usage (a colour texture for cube
    // textures).
    virtual TextureService* CreatePlaceholder(const char* name, uint flags, TextureUsage usage) = 0;
    // Loads the texture's file again at once and swaps the result in.
    virtual bool Reload(TextureService* texture) = 0;
    // Marks every texture whose size follows the texture detail for a reload.
    virtual void MarkForReload() = 0;
    // Reloads the marked textures, once after each MarkForReload.
    virtual void ReloadMarked() = 0;
    // Destroys the unreferenced textures, unless another thread holds the
    // tables; answers the bytes freed.
    virtual uint Flush() = 0;
    // At the manager's end: lists the textures still referenced as leaks
    // (after the header line unless headerDone), drops their references and
    // empties the tables.
    virtual void ReleaseAll(bool& headerDone) = 0;
    // Under the texture lock.
    virtual uint Count() = 0;

    // Extensions tried for image files, in order.
    static const char* const s_ImageExtensions[2];
};

} // namespace qlr
