#include "sound/qlr_xsoundsystem.h"

#include <cstdint>

#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetref.h"
#include "sound/qlr_xsoundshader.h"

namespace qlr {

namespace {

XSoundSystem* g_pCurrentSoundSystem = nullptr;

uint HandleOf(void* sound)
{
    return static_cast<uint>(reinterpret_cast<std::uintptr_t>(sound));
}

} // namespace

XSoundSystem::~XSoundSystem()
{
    if (g_pCurrentSoundSystem == this)
        g_pCurrentSoundSystem = nullptr;
}

XSoundSystem* XSoundSystem::GetCurrent()
{
    return g_pCurrentSoundSystem;
}

void XSoundSystem::SetCurrent()
{
    g_pCurrentSoundSystem = this;
}

uint XSoundSystem::Play(uint scene, CStr shaderName, uint flags, XSoundSource* source, float volume)
{
    XSoundShader* shader = GetShader(shaderName, 0);
    if (!shader)
        return SOUND_NO_SHADER;
    const uint handle = Play(scene, shader, flags, source, volume);
    shader->Release();
    return handle;
}

uint XSoundSystem::Play(uint scene, XSoundset* set, CStr id, uint flags, XSoundSource* source, float volume)
{
    const XSoundSetRef* sound = set ? set->GetSound(id) : nullptr;
    if (!sound)
        return SOUND_NOT_PLAYING;
    return Play(scene, sound->GetShader(), flags, source, volume);
}

uint XSoundSystem::Play(uint scene, XSoundset* set, uint index, uint flags, XSoundSource* source, float volume)
{
    const XSoundSetRef* sound = set ? set->GetSound(index) : nullptr;
    if (!sound)
        return SOUND_NOT_PLAYING;
    return Play(scene, sound->GetShader(), flags, source, volume);
}

bool XSoundSystem::SetVolume(void* sound, float volume)
{
    return SetVolume(HandleOf(sound), volume);
}

bool XSoundSystem::SetFrequency(void* sound, int frequency)
{
    return frequency >= 0 && SetFrequency(HandleOf(sound), static_cast<uint>(frequency));
}

float XSoundSystem::GetLength(void* sound)
{
    return GetLength(HandleOf(sound));
}

float XSoundSystem::GetPosition(void* sound)
{
    return GetPosition(HandleOf(sound));
}

bool XSoundSystem::EndSound(void* sound)
{
    return EndSound(HandleOf(sound));
}

} // namespace qlr
