// The sound system's scenes as the API module sets their volume: the
// effects and music volume of the scenes the game plays in, set together
// from the product of the API module's volume factors. The API module makes
// it when it is created and keeps it.
#pragma once

class SoundScenes {
public:
    virtual ~SoundScenes() = default;
    virtual void SetVolume(float volume) = 0;
};
