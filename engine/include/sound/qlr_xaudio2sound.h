// The record of a sound the audio back end plays: its state, its voice and
// the pool the voice returns to, where it plays from, its loop, frequency,
// priority and volume. The two kinds (ambient and spatial) each bring their
// own update step.
#pragma once
#include "plat_audio.h"
#include "sound/qlr_commonformat.h"
#include "sound/qlr_xsound.h"

#include <atomic>
#include <cstdint>

namespace qlr {

class XAudio2System;
struct VoicePool;
struct XSoundRef;

class QLR_API XAudio2Sound : public XSound {
public:
    enum State : uint { STATE_WAITING = 0, STATE_PLAYING = 1, STATE_VIRTUAL = 2, STATE_ENDED = 3 };

    XAudio2Sound(uint slot, uint flags, uint shaderFlags) : XSound(slot, flags, shaderFlags) {}
    ~XAudio2Sound() override = default;

    // Read by the audio and streaming threads too.
    uint GetState() const { return m_iState.load(); }
    uint ExchangeState(uint state) { return m_iState.exchange(state); }

    // Seconds into the sample: the stored position while waiting or virtual,
    // else where the voice has got to (wrapped into the loop).
    virtual float GetPlayPosition() const;
    // Stores a position (at most the sample's length); a playing sound
    // restarts its voice there. False for a streamed sound.
    virtual bool SetPlayPosition(XAudio2System* module, float seconds, XSoundRef* slot);
    // One step of the update pass; answers the new state.
    virtual uint Update(XAudio2System* module, uint scene, XSoundRef* slot, double seconds, int64_t now,
                        uint operationSet) = 0;

    // The sample's length in seconds; 0 without a sample and, unless the
    // sound is streamed, while the sample is not loaded.
    float GetLength() const;
    // The rate of what the voice plays (its format's), 0 without one.
    uint GetRate() const { return m_pFormat ? m_pFormat->samplesPerSec : 0; }
    // Wraps a position that ran past the end of the sample: into the loop
    // region of a looping sound (the whole sample without one); a one-shot
    // sound keeps it.
    float WrapPosition(float seconds) const;

    // The context of the buffer that ends this sound: its handle and the
    // count of its submissions, so a buffer of an earlier submission (or an
    // earlier sound of the slot) is known to be stale.
    void* NextEndContext();
    void* GetEndContext() const;
    static uint ContextHandle(void* context) { return uint(uintptr_t(context) & 0xFFFFFFFFu); }
    static uint ContextSubmission(void* context) { return uint(uint64_t(uintptr_t(context)) >> 32); }

    VoicePool* m_pPool = nullptr;
    plat::AudioSourceVoice* m_pVoice = nullptr;
    const CommonFormat* m_pFormat = nullptr;
    float m_fPosition = 0.0f;
    // The voice's played-sample count when it began at m_fPosition.
    uint64_t m_iPlayedBase = 0;
    uint m_iLoopBegin = 0;
    uint m_iLoopEnd = 0;
    ushort m_iFrequency = 0;
    signed char m_iPriority = 0;
    float m_fVolume = 1.0f;
    uint m_iHandle = 0;

private:
    std::atomic<uint> m_iState{STATE_WAITING};
    std::atomic<uint> m_iSubmission{0};
};

} // namespace qlr
