// Stand-in: the music player records its pauses, resumes, plays and
// stops; a played track counts as playing until it is stopped. Its saved
// state is what it was last told (the queued track and the position, which
// it does not keep itself, come back as a save had them).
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
    bool IsPlaying() const override { return m_state.playing; }
    bool IsPlaying(const char* name) const override { return m_state.playing && name && m_state.track == name; }
    SavedState GetSavedState() const override { return m_state; }
    void RestoreSavedState(const SavedState& state) override;

private:
    SavedState m_state;
};

} // namespace gamestandins
