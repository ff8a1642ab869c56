// Stand-in: the sound scenes' volume, recorded as "SetSceneVolumes <v>".
#pragma once

#include "ZeveDed/Shell/SoundScenes.h"

namespace gamestandins {

class StandInSoundScenes : public SoundScenes {
public:
    void SetVolume(float volume) override;
};

} // namespace gamestandins
