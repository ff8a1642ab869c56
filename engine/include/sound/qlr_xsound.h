// The record of one playing sound, in one sound slot. The back end creates
// and owns records and derives its voices from this class.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "sound/qlr_xsoundlist.h"
#include "sound/qlr_xsoundref.h"

#include <atomic>

namespace qlr {

class XSoundSample;
class XSoundSource;
class XSoundStreaming;

enum SoundType : uint { SOUNDTYPE_NONE = 0, SOUNDTYPE_AMBIENT = 1, SOUNDTYPE_SPATIAL = 2 };

class QLR_API XSound {
public:
    QLR_SMALLBLOCK_OPERATORS

    XSound(uint slot, uint flags, uint shaderFlags) : m_iSlot(slot), m_iFlags(flags), m_iShaderFlags(shaderFlags) {}
    // Copies the fields and takes a reference of the sample; the streaming
    // state stays the original's.
    XSound(const XSound& other);
    XSound& operator=(const XSound&) = delete;
    virtual SoundType GetType() const { return SOUNDTYPE_NONE; }
    // Deletes the streaming state and releases the sample.
    virtual ~XSound();

    bool IsAmbient() const { return GetType() == SOUNDTYPE_AMBIENT; }
    uint GetSlot() const { return m_iSlot; }
    // The flags are read by the audio thread's callbacks too.
    void SetFlags(uint flags) { m_iFlags.fetch_or(flags); }
    void ClearFlags(uint flags) { m_iFlags.fetch_and(~flags); }
    bool IsFlagsSet(uint flags) const { return (m_iFlags.load() & flags) != 0; }
    uint GetFlags() const { return m_iFlags.load(); }
    uint GetShaderFlags() const { return m_iShaderFlags; }
    bool IsShaderFlagsSet(uint flags) const { return (m_iShaderFlags & flags) != 0; }

    XSoundSource* GetSource() const { return m_pSource; }
    void SetSource(XSoundSource* source) { m_pSource = source; }
    XSoundStreaming* GetStreaming() const { return m_pStreaming; }
    // The record takes the state over (deleting the one it had).
    void SetStreaming(XSoundStreaming* streaming);
    XSoundSample* GetSample() const { return m_pSample; }
    // Takes a reference of the sample, releasing the one it had.
    void SetSample(XSoundSample* sample);

    XSoundList* GetList() const { return m_pList; }
    // Appends the slot at the tail of the list and remembers the list.
    void InsertToList(XSoundRef* slot, XSoundList* list);
    // Unlinks the slot from the remembered list.
    void RemoveFromList(XSoundRef* slot);

private:
    uint m_iSlot;
    std::atomic<uint> m_iFlags;
    uint m_iShaderFlags;
    XSoundSource* m_pSource = nullptr;
    XSoundStreaming* m_pStreaming = nullptr;
    XSoundSample* m_pSample = nullptr;
    XSoundList* m_pList = nullptr;
};

} // namespace qlr
