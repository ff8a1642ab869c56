#include "standins/qlr_standinsoundsystem.h"

#include <cstdio>

#include "core/qlr_modulemakers.h"
#include "core/qlr_shellmodulelog.h"

namespace qlr {

bool StandInSoundSystem::Initialize(void*, uint a, uint b, uint rate, uint bits, bool flag)
{
    char text[64];
    std::snprintf(text, sizeof(text), "XAudio2System.Initialize(%u,%u,%u,%u,%d)", a, b, rate, bits, flag ? 1 : 0);
    RecordShellModuleCall(text);
    return true;
}

bool StandInSoundSystem::SetVolume(void* sound, float volume)
{
    Record("SetVolume");
    m_pLastSound = sound;
    m_fVolume = volume;
    return m_bAnswer;
}

bool StandInSoundSystem::SetFrequency(void* sound, int frequency)
{
    Record("SetFrequency");
    m_pLastSound = sound;
    m_iFrequency = frequency;
    return m_bAnswer;
}

float StandInSoundSystem::GetLength(void* sound)
{
    Record("GetLength");
    m_pLastSound = sound;
    return m_fLength;
}

float StandInSoundSystem::GetPosition(void* sound)
{
    Record("GetPosition");
    m_pLastSound = sound;
    return m_fPosition;
}

bool StandInSoundSystem::EndSound(void* sound)
{
    Record("EndSound");
    m_pLastSound = sound;
    return m_bAnswer;
}

namespace {

// The sound system the shell's module table makes.
[[maybe_unused]] const bool g_bChosen = SetModuleMaker(MODULE_SOUNDSYSTEM, []() -> Module* {
    RecordShellModuleCall("XAudio2System");
    return new StandInSoundSystem();
});

} // namespace

} // namespace qlr
