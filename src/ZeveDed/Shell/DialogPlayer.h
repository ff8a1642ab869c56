// The dialog display: a dialog played with its subtitle ("#" + key), its
// speaker (or none), display mode (0, 1, 2), sound group, overtime and show
// flag answers its playing sound (0 for none), which plays until it ends;
// clearing by display mode.
#pragma once

#include <string>

namespace qlr {
class Entity;
}

class DialogPlayer {
public:
    virtual ~DialogPlayer() = default;
    virtual int Play(const std::string& subtitle, qlr::Entity* speaker, int mode, int group, float overtime,
                     bool show) = 0;
    virtual void Clear(int mode) = 0;
    // Whether the dialog's sound still plays.
    virtual bool IsPlaying(int sound) const = 0;
};
