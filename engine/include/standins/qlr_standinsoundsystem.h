// Stand-in: the sound system until the sound subsystem exists. It records
// the sound calls the scripts make and answers with the values set here;
// its start is noted in the shell's module log. Chosen by its module maker
// (MODULE_SOUNDSYSTEM).
#pragma once

#include "core/qlr_services.h"
#include "standins/qlr_callrecord.h"

namespace qlr {

class QLR_API StandInSoundSystem : public SoundSystemService, public CallRecord {
public:
    bool Initialize(void* window, uint a, uint b, uint rate, uint bits, bool flag) override;
    bool SetVolume(void* sound, float volume) override;
    bool SetFrequency(void* sound, int frequency) override;
    float GetLength(void* sound) override;
    float GetPosition(void* sound) override;
    bool EndSound(void* sound) override;

    bool m_bAnswer = true; // what the boolean calls answer
    float m_fLength = 0.0f;
    float m_fPosition = 0.0f;
    void* m_pLastSound = nullptr;
    float m_fVolume = 0.0f;
    int m_iFrequency = 0;
};

} // namespace qlr
