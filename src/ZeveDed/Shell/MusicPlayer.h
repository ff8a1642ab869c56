// The music player as the API module uses it when the application loses
// or regains the focus (a playing track pauses, a paused one resumes), and
// as the session plays and stops the menu's music. The
// framework's set-up makes it and its teardown deletes it.
#pragma once

class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Starts the named music (fade and second time in hundredths of a
    // second); false when no sound shader has that name.
    virtual bool Play(const char* name, float fade, float time, int mode, bool loop) = 0;
    virtual void Stop(float fade) = 0;
    virtual bool IsPlaying() const = 0;
    // Whether the track of that name plays.
    virtual bool IsPlaying(const char*) const { return false; }
};

// The music player; null while none exists.
MusicPlayer* GetMusicPlayer();
void SetMusicPlayer(MusicPlayer* player);
