// The music player as the API module uses it when the application loses
// or regains the focus (a playing track pauses, a paused one resumes), and
// as the session plays and stops the menu's music. The
// framework's set-up makes it and its teardown deletes it.
#pragma once

#include <cstdint>
#include <string>

class MusicPlayer {
public:
    // What a saved game keeps of the player, in the order of its block: the
    // track and the one queued after it, whether it plays and is paused,
    // its fade, second time and position, its mode and loop switch.
    struct SavedState {
        std::string track;
        std::string nextTrack;
        bool playing = false;
        bool paused = false;
        float fade = 0.0f;
        float time = 0.0f;
        float position = 0.0f;
        std::uint8_t mode = 0;
        std::uint8_t loop = 0;
    };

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
    // The state a save writes, and taking it back from a loaded one.
    virtual SavedState GetSavedState() const { return {}; }
    virtual void RestoreSavedState(const SavedState&) {}
};

// The music player; null while none exists.
MusicPlayer* GetMusicPlayer();
void SetMusicPlayer(MusicPlayer* player);
