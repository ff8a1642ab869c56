// The stand-ins' table of the modules the window shell creates: the engine's
// own file system, renderer and resource manager, and stand-ins for the
// particle system, the post-process manager and the sound system. The
// stand-ins carry the right type ids and record, in one shared log, what they
// are asked. The script context, the material system with its classes and the
// decal manager are the engine's own: this table leaves their entries empty.
#pragma once
#include "core/qlr_services.h"
#include "standins/qlr_standins.h"

namespace qlr {

QLR_API const ShellModuleFactory& GetStandInShellModuleFactory();

// Stand-in sound system: records the sound calls the scripts make and
// answers with the values set here.
class QLR_API StandInSoundSystem : public SoundSystemService, public CallRecord {
public:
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

// What the stand-ins were asked, in order, as names separated by ';'.
QLR_API const char* GetShellModuleLog();
QLR_API void ClearShellModuleLog();
// Appends one entry to that log.
QLR_API void RecordShellModuleCall(const char* call);

} // namespace qlr
