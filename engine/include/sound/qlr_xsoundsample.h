// A loadable sample: named by its path as shaders name it, with the resource
// record the resource manager's loader and the sound system's resident list
// use. The back end adds format, data and decoding.
#pragma once
#include "core/qlr_item.h"
#include "core/qlr_typeids.h"
#include "resources/qlr_resource.h"

namespace qlr {

class ISoundSystem;
class XSoundStreaming;

class QLR_API XSoundSample : public Item, public ResourceRef {
    QLR_TYPE_INFO_MEMBERS(XSoundSample, Item, TYPEID_XSOUNDSAMPLE)
    QLR_SMALLBLOCK_OPERATORS
public:
    static constexpr uint FLAG_STREAMED = 0x1;
    static constexpr uint FLAG_CANNOTLOAD = 0x40000000;
    static constexpr uint FLAG_LOADED = 0x80000000;

    XSoundSample(ISoundSystem* owner, CStr name);
    // Leaves the sound system's sample registries; the file handle, if any,
    // goes back to the file system.
    ~XSoundSample() override;
    XSoundSample(const XSoundSample&) = delete;
    XSoundSample& operator=(const XSoundSample&) = delete;

    // Gives the decoded data back (the back end's).
    virtual void Unload() = 0;
    virtual XSoundStreaming* CreateStreaming() = 0;

    CStr GetName() const override { return Item::GetName(); }

    ISoundSystem* GetOwner() const { return m_pOwner; }
    float GetTimeLength() const { return m_fTimeLength; }
    uint GetNumSamples() const { return m_iNumSamples; }

    void SetLoaded() { m_iFlags = (m_iFlags | FLAG_LOADED) & ~FLAG_CANNOTLOAD; }
    bool IsLoaded() const { return (m_iFlags & FLAG_LOADED) != 0; }
    bool IsNotLoaded() const { return !IsLoaded(); }
    void CannotLoad() { m_iFlags = (m_iFlags | FLAG_CANNOTLOAD) & ~FLAG_LOADED; }
    bool IsCannotLoad() const { return (m_iFlags & FLAG_CANNOTLOAD) != 0; }
    // Not loaded, with a background load pending.
    bool IsLoading() const { return !IsLoaded() && ResourceRef::IsLoading(); }
    void SetFlags(uint flags) { m_iFlags |= flags; }
    void ClearFlags(uint flags) { m_iFlags &= ~flags; }
    bool IsFlagsSet(uint flags) const { return (m_iFlags & flags) != 0; }

    void BeginPlay() { ++m_iPlayCount; }
    void EndPlay()
    {
        if (m_iPlayCount)
            --m_iPlayCount;
    }
    bool IsPlaying() const { return m_iPlayCount > 0; }

protected:
    // The sound system lets go of objects that outlive its registries.
    friend class ISoundSystem;
    ISoundSystem* m_pOwner;
    float m_fTimeLength = 0.0f;
    uint m_iNumSamples = 0;
    uint m_iFlags = 0;
    uint m_iPlayCount = 0;
};

} // namespace qlr
