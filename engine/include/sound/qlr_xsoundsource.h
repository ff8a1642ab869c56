// An emitter of sounds: the game objects that start sounds implement it, and
// the sound system counts the sounds registered for each. An emitter must
// outlive its sounds: its owner ends them first (EndSounds with the emitter).
#pragma once
#include "common/qlr_memory.h"
#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {

class QLR_API XSoundSource {
public:
    QLR_MEMORY_OPERATORS

    XSoundSource() = default;
    XSoundSource(const XSoundSource&) = default;
    XSoundSource& operator=(const XSoundSource&) = default;
    virtual ~XSoundSource() = default;

    virtual Vector3 GetSoundVelocity() const { return Vector3(0.0f, 0.0f, 0.0f); }
    virtual Vector3 GetSoundCenter() const { return Vector3(0.0f, 0.0f, 0.0f); }
    virtual Matrix33 GetSoundOrientation() const { return Matrix33::Identity(); }
    // One of this emitter's sounds has ended.
    virtual void OnSoundEnd(uint) {}
    virtual CStr GetSourceName() const { return CStr(); }

    uint GetNumSoundRefs() const { return m_iSoundRefs; }
    // Both answer the new count.
    uint AddSoundRef() { return ++m_iSoundRefs; }
    uint RemoveSoundRef() { return m_iSoundRefs ? --m_iSoundRefs : 0; }

private:
    uint m_iSoundRefs = 0;
};

} // namespace qlr
