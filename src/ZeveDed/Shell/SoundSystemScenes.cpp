#include "ZeveDed/Shell/SoundSystemScenes.h"

#include "sound/qlr_xsoundsystem.h"

void SoundSystemScenes::SetVolume(float volume)
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds)
        return;
    for (unsigned scene : Scenes) {
        sounds->SetSceneEffectsVolume(scene, volume);
        sounds->SetSceneMusicVolume(scene, volume);
    }
}
