// The texture cache of a resource manager over this renderer: the tables of
// named textures, loading at once or in the background behind placeholders,
// reloads after a detail change. The renderer makes one for each manager
// (RendererService::CreateTextureCache).
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "render/qlr_texture.h"
#include "resources/qlr_texturecache.h"

namespace qlr {

class ResourceManager;

class QLR_API RenderTextureCache : public TextureCache {
public:
    RenderTextureCache(RendererService* renderer, ResourceManager& manager)
        : m_Manager(manager), m_pRenderer(renderer)
    {
    }
    ~RenderTextureCache() override;
    RenderTextureCache(const RenderTextureCache&) = delete;
    RenderTextureCache& operator=(const RenderTextureCache&) = delete;

    RendererService* GetRenderer() const override { return m_pRenderer; }
    void CreatePlaceholders() override;
    void ReleasePlaceholders() override;
    bool Add(TextureService* texture) override;
    bool Remove(TextureService* texture) override;
    Texture* Get(CStr name) override;
    Texture* CreateFromFile(CStr name, uint flags, TextureUsage usage, int priority) override;
    Texture* LoadAny(CStr name, uint flags, TextureUsage usage, int priority) override;
    Texture* CreatePlaceholder(const char* name, uint flags, TextureUsage usage) override;
    bool Reload(TextureService* texture) override;
    void MarkForReload() override;
    void ReloadMarked() override;
    uint Flush() override;
    void ReleaseAll(bool& headerDone) override;
    uint Count() override;

private:
    Texture* GetInternal(const char* name);
    // With enter, a texture is entered in the tables (and so belongs to the
    // manager) before its background request is queued: the loader thread
    // may take the request at once and asks the texture for its manager.
    Texture* LoadAnyInternal(char* name, int length, uint flags, TextureUsage usage, int priority,
                             bool enter = false);
    void ReloadAll();

    ResourceManager& m_Manager;
    RendererService* m_pRenderer;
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
