// The sounds a cutscene plays: a sound name played at a source with the
// flags and sound group answers its playing sound (0 for none), which is
// paused, resumed and stopped by that id.
#pragma once

namespace qlr {
class Entity;
}

class CutsceneSounds {
public:
    virtual ~CutsceneSounds() = default;
    virtual int Play(int group, const char* name, unsigned flags, qlr::Entity* source) = 0;
    virtual void Pause(int id) = 0;
    virtual void Resume(int id) = 0;
    virtual void Stop(int id) = 0;
};
