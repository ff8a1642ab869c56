// Stand-in: the music player records its pauses and resumes.
#pragma once

#include "ZeveDed/Shell/MusicPlayer.h"

namespace gamestandins {

class StandInMusicPlayer : public MusicPlayer {
public:
    StandInMusicPlayer();
    void Pause() override;
    void Resume() override;
};

} // namespace gamestandins
