// The music player as the API module uses it when the application loses
// or regains the focus: a playing track pauses, a paused one resumes. The
// framework's set-up makes it and its teardown deletes it.
#pragma once

class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

// The music player; null while none exists.
MusicPlayer* GetMusicPlayer();
void SetMusicPlayer(MusicPlayer* player);
