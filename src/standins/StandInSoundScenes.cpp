#include "standins/StandInSoundScenes.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

void StandInSoundScenes::SetVolume(float volume)
{
    NoteValue("SetSceneVolumes", volume);
}

SoundScenes* MakeSoundScenes()
{
    return new StandInSoundScenes();
}

} // namespace gamestandins
