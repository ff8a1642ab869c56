// Stand-in: the cutscene's sounds are recorded (name, flags, group) and
// numbered; pausing, resuming and stopping are recorded by number.
#pragma once

#include "ZeveDed/Shell/CutsceneSounds.h"

namespace gamestandins {

class StandInCutsceneSounds : public CutsceneSounds {
public:
    int Play(int group, const char* name, unsigned flags, qlr::Entity* source) override;
    void Pause(int id) override;
    void Resume(int id) override;
    void Stop(int id) override;

private:
    int m_next = 0;
};

} // namespace gamestandins
