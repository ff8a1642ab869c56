#include "standins/StandInCutsceneSounds.h"

#include <cstdio>

#include "standins/GameStandIns.h"

namespace gamestandins {

int StandInCutsceneSounds::Play(int group, const char* name, unsigned flags, qlr::Entity*)
{
    char line[256];
    std::snprintf(line, sizeof line, "Sound %s flags 0x%x group %d", name ? name : "", flags, group);
    StepLog().push_back(line);
    return ++m_next;
}

void StandInCutsceneSounds::Pause(int id)
{
    NoteValue("Sound pause", id);
}

void StandInCutsceneSounds::Resume(int id)
{
    NoteValue("Sound resume", id);
}

void StandInCutsceneSounds::Stop(int id)
{
    NoteValue("Sound stop", id);
}

CutsceneSounds* MakeCutsceneSounds()
{
    return new StandInCutsceneSounds();
}

} // namespace gamestandins
