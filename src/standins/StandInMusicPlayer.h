// Stand-in: the music player records its pauses, resumes, plays and
// stops; a played track counts as playing until it is stopped.
#pragma once

#include "ZeveDed/Shell/MusicPlayer.h"

namespace gamestandins {

class StandInMusicPlayer : public MusicPlayer {
public:
    StandInMusicPlayer();
    void Pause() override;
    void Resume() override;
    bool Play(const char* name, float fade, float time, int mode, bool loop) override;
    void Stop(float fade) override;
    bool IsPlaying() const override { return m_playing; }

private:
    bool m_playing = false;
};

} // namespace gamestandins
