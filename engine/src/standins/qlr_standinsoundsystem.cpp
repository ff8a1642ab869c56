#include "standins/qlr_standinsoundsystem.h"

#include <cstdio>

#include "core/qlr_modulemakers.h"
#include "core/qlr_shellmodulelog.h"
#include "sound/qlr_soundshaderclass.h"
#include "sound/qlr_xsoundshader.h"
#include "standins/qlr_standinsoundsample.h"

namespace qlr {

StandInSoundSystem::StandInSoundSystem()
{
    InitSounds();
    AddShaderClass(new SoundShaderClass());
}

StandInSoundSystem::~StandInSoundSystem()
{
    Cleanup();
}

bool StandInSoundSystem::Initialize(void*, uint a, uint b, uint rate, uint bits, bool flag)
{
    char text[64];
    std::snprintf(text, sizeof(text), "XAudio2System.Initialize(%u,%u,%u,%u,%d)", a, b, rate, bits, flag ? 1 : 0);
    RecordShellModuleCall(text);
    m_bInitialized = true;
    return true;
}

XSoundShader* StandInSoundSystem::CreateShader(CStr name)
{
    auto* shader = new XSoundShader(this, name);
    if (shader)
        RegisterShader(shader);
    return shader;
}

XSoundSample* StandInSoundSystem::CreateSample(CStr name)
{
    return new StandInSoundSample(this, name);
}

bool StandInSoundSystem::Load(XSoundSample* sample, uint)
{
    if (!sample)
        return false;
    sample->SetLoaded();
    return true;
}

uint StandInSoundSystem::Play(uint, XSoundShader*, uint, XSoundSource*, float)
{
    Record("Play");
    return SOUND_NOT_PLAYING;
}

uint StandInSoundSystem::PlayFromSource(uint, XSoundShader*, uint, XSoundSource*, XAudioDataSource*)
{
    Record("PlayFromSource");
    return SOUND_NOT_PLAYING;
}

bool StandInSoundSystem::SetVolume(uint sound, float volume)
{
    Record("SetVolume");
    m_iLastSound = sound;
    m_fVolume = volume;
    return m_bAnswer;
}

bool StandInSoundSystem::SetFrequency(uint sound, uint frequency)
{
    Record("SetFrequency");
    m_iLastSound = sound;
    m_iFrequency = static_cast<int>(frequency);
    return m_bAnswer;
}

float StandInSoundSystem::GetLength(uint sound) const
{
    const_cast<StandInSoundSystem*>(this)->Record("GetLength");
    const_cast<StandInSoundSystem*>(this)->m_iLastSound = sound;
    return m_fLength;
}

float StandInSoundSystem::GetPosition(uint sound) const
{
    const_cast<StandInSoundSystem*>(this)->Record("GetPosition");
    const_cast<StandInSoundSystem*>(this)->m_iLastSound = sound;
    return m_fPosition;
}

bool StandInSoundSystem::EndSound(uint sound)
{
    Record("EndSound");
    m_iLastSound = sound;
    return m_bAnswer;
}

void StandInSoundSystem::GetStats(XSoundSystemStats& stats)
{
    stats = XSoundSystemStats();
    stats.samples = GetNumSamples();
    stats.residentSamples = GetNumResident();
    stats.shaders = GetNumShaders();
    stats.residentBytes = GetResidentTotal();
}

namespace {

// The sound system the shell's module table makes.
[[maybe_unused]] const bool g_bSoundSystemChosen = SetModuleMaker(MODULE_SOUNDSYSTEM, []() -> Module* {
    RecordShellModuleCall("XAudio2System");
    return new StandInSoundSystem();
});

} // namespace

} // namespace qlr
