#include "standins/StandInDialogPlayer.h"

#include <cstdio>

#include "standins/GameStandIns.h"

namespace gamestandins {

int StandInDialogPlayer::Play(const std::string& subtitle, qlr::Entity* speaker, int mode, int group, float,
                              bool show)
{
    char line[256];
    std::snprintf(line, sizeof line, "Dialog %s speaker %s mode %d group %d show %d", subtitle.c_str(),
                  speaker ? "yes" : "none", mode, group, show ? 1 : 0);
    StepLog().push_back(line);
    return 0;
}

void StandInDialogPlayer::Clear(int mode)
{
    NoteValue("Dialog clear", mode);
}

DialogPlayer* MakeDialogPlayer()
{
    return new StandInDialogPlayer();
}

} // namespace gamestandins
