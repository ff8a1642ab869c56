// The dialog player: one line of dialog at a time, shown as a subtitle in
// one of three display modes (0 full-screen cutscene, 1 cutscene render
// view, 2 in-game dialog), its sound played in a sound scene (at the
// speaker, or not positioned) and its speaker's lip-sync started; the
// subtitle stays until the sound ends and then for the line's duration.
#pragma once

#include <string>

namespace qlr {
class Entity;
}

class DialogPlayer {
public:
    virtual ~DialogPlayer() = default;
    // A line: its text ("#" + key for a localised one), its speaker (or
    // none), the display mode, the sound scene (-1 plays no sound), the
    // duration in hundredths of a second and whether its sound is not
    // positioned at the speaker. Answers the handle of the line's sound (0
    // when it plays none).
    virtual int Play(const std::string& subtitle, qlr::Entity* speaker, int mode, int scene, float duration,
                     bool notPositional) = 0;
    // Takes the subtitle of that display mode down: a line shown in that
    // mode ends, one of another mode stays.
    virtual void Clear(int mode) = 0;
    // Whether the line's sound of that handle still plays.
    virtual bool IsPlaying(int sound) const = 0;
    // The scripts' lines: the text spoken by the entity of that name in the
    // current world, in the display mode, for the duration; answers the
    // line's dialog serial, which plays until the line ends or a later one
    // starts, and which stops it.
    virtual int PlayDialog(int mode, const char* speaker, const char* text, int duration) = 0;
    virtual bool IsDialogPlaying(int serial) const = 0;
    virtual void StopDialog(int serial) = 0;
    // Its step with each frame (seconds).
    virtual void Update(float seconds) = 0;
};
