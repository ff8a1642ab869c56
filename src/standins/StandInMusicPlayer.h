// Stand-in: the music player records its pauses, resumes, plays and
// stops; a played track counts as playing until it is stopped.
#pragma once

#include <string>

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
    bool IsPlaying(const char* name) const override { return m_playing && name && m_track == name; }

private:
    bool m_playing = false;
    std::string m_track;
};

} // namespace gamestandins
