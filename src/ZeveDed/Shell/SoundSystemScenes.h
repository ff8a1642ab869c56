// The sound scenes the game plays in (0, 1 and 3), as the engine's current
// sound system keeps them: the API module's volume sets their effects and
// music volume together. Without a sound system it sets nothing.
#pragma once

#include "ZeveDed/Shell/SoundScenes.h"

class SoundSystemScenes : public SoundScenes {
public:
    // The scenes the volume reaches, in the order they are set.
    static constexpr unsigned Scenes[] = {0, 1, 3};

    void SetVolume(float volume) override;
};
