// The visual-object resource: the base of every resource the resource manager
// loads by file name (models, animations, animation sets, lip-sync
// definitions, particle effects, sprites). It is a named item with a resource
// record; its last reference either destroys it or hands it to its manager's
// cache.
#pragma once
#include "core/qlr_handleserial.h"
#include "core/qlr_item.h"
#include "resources/qlr_resource.h"

namespace qlr {

class CInputStream;

class QLR_API VObjectResource : public Item, public ResourceRef {
    QLR_TYPE_INFO(VObjectResource, Item, TYPEID_VOBJECTRESOURCE)
public:
    VObjectResource() = default;
    ~VObjectResource() override = default;

    // Keeps, as the short name, what follows the last '/'.
    void SetName(const char* name) override;
    CStr GetName() const override { return Item::GetName(); }
    CStr GetShortName() const;

    virtual bool Load(CInputStream*) { return true; }
    // A background request for this object, or null for none.
    virtual LoadResource* CreateResourceLoader() { return nullptr; }
    virtual void Unload() {}
    // Unloads the object and loads it again from the stream, or from a file
    // opened on its name when none is given; false when that cannot be
    // opened or the load fails.
    virtual bool Reload(CInputStream* stream);
    void Destroy()
    {
        Unload();
        delete this;
    }

    // The last reference destroys the object when asked to, when it has no
    // name or manager, or when its flag says so; otherwise its manager keeps
    // it in the cache.
    int Release() override { return Release(false); }
    int Release(bool destroy);

    // The name of the object inside its file, or null.
    const char* GetObjectName() const { return m_pObjectName; }
    void SetObjectName(const char* name) { m_pObjectName = name; }
    bool IsLoaded() const { return m_bLoaded; }
    void SetLoaded(bool loaded) { m_bLoaded = loaded; }
    // Exchanges the loaded flag and the object name.
    void Swap(VObjectResource& other);
    // What scripts hold for the object (see HandleSerial); a copy has its
    // own.
    uint GetHandleSerial() const { return m_Serial.Get(); }
    void* GetScriptHandle() const { return m_Serial.ToHandle(); }

    bool m_bDestroyOnRelease = false;

private:
    uint m_iShortName = 0; // offset of the short name in the name
    bool m_bLoaded = false;
    const char* m_pObjectName = nullptr;
    HandleSerial m_Serial;
};

} // namespace qlr
