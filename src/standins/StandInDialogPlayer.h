// Stand-in: the dialog display records each dialog (subtitle, mode, group,
// show flag) and each clearing; a dialog plays no sound.
#pragma once

#include "ZeveDed/Shell/DialogPlayer.h"

namespace gamestandins {

class StandInDialogPlayer : public DialogPlayer {
public:
    int Play(const std::string& subtitle, qlr::Entity* speaker, int mode, int group, float overtime,
             bool show) override;
    void Clear(int mode) override;
    bool IsPlaying(int) const override { return false; }
};

} // namespace gamestandins
