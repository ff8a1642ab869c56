// The resource manager's textures: shared by lower-case name without
// extension, loaded at once on the main thread or in the background behind a
// placeholder, and reloaded when the texture detail changes. Each manager
// owns one cache and forwards its texture calls to it; the textures in its
// tables name the manager as theirs, and background loads go through the
// manager's queue.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memory.h"
#include "files/qlr_textureformat.h"

namespace qlr {

class IResourceManager;
class RendererService;
class Texture;

class QLR_API TextureCache {
public:
    explicit TextureCache(IResourceManager& manager) : m_Manager(manager) {}
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The renderer textures are made with; null leaves the cache without
    // textures.
    void SetRenderer(RendererService* renderer) { m_pRenderer = renderer; }
    RendererService* GetRenderer() const { return m_pRenderer; }
    // With a renderer: the four one-pixel placeholder textures, by usage.
    void CreatePlaceholders();
    void ReleasePlaceholders();

    // Enters a texture (leaving its previous manager); false when it is null
    // or already the manager's.
    bool Add(Texture* texture);
    // False when the texture is not the manager's.
    bool Remove(Texture* texture);
    // The texture of that name with one more reference, or null.
    Texture* Get(CStr name);
    // The named texture, loaded and entered when it is not yet in the tables.
    Texture* CreateFromFile(CStr name, uint flags, TextureUsage usage, int priority);
    // Loads the name with the first image extension found, outside the
    // tables; in the background behind a placeholder with TEXFLAG_ASYNC or
    // off the main thread.
    Texture* LoadAny(CStr name, uint flags, TextureUsage usage, int priority);
    // A copy of the placeholder for the usage (a colour texture for cube
    // textures); null without a renderer.
    Texture* CreatePlaceholder(const char* name, uint flags, TextureUsage usage);
    // Loads the texture's file again at once and swaps the result in.
    bool Reload(Texture* texture);
    // Marks every texture whose size follows the texture detail for a reload.
    void MarkForReload();
    // Reloads the marked textures, once after each MarkForReload.
    void ReloadMarked();
    // Destroys the unreferenced textures, unless another thread holds the
    // tables; answers the bytes freed.
    uint Flush();
    // At the manager's end: lists the textures still referenced as leaks
    // (after the header line unless headerDone), drops their references and
    // empties the tables.
    void ReleaseAll(bool& headerDone);
    // Under the texture lock.
    uint Count();

    // Extensions tried for image files, in order.
    static const char* const s_ImageExtensions[2];

private:
    Texture* GetInternal(const char* name);
    // With enter, a texture is entered in the tables (and so belongs to the
    // manager) before its background request is queued: the loader thread
    // may take the request at once and asks the texture for its manager.
    Texture* LoadAnyInternal(char* name, int length, uint flags, TextureUsage usage, int priority,
                             bool enter = false);
    void ReloadAll();

    IResourceManager& m_Manager;
    RendererService* m_pRenderer = nullptr;
    Set<Texture*> m_Textures;
    HashMap<CStr, Texture*, HashTraitsI> m_TextureMap;
    CriticalSection m_TextureLock;
    bool m_bReload = false;
    Texture* m_pPlaceholders[4] = {};
};

// Loads one named file (no extension search) straight into a texture that no
// table holds; null when it cannot be opened or decoded.
QLR_API Texture* LoadTexture(RendererService* renderer, CStr name, uint flags, TextureUsage usage);

} // namespace qlr
