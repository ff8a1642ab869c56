// The dialog display: a dialog played with its subtitle ("#" + key), its
// speaker (or none), display mode (0, 1, 2), sound group, overtime and show
// flag answers its playing sound (0 for none), which plays until it ends;
// clearing by display mode; and the dialogs the scripts play by id.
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
    // The scripts' dialogs: the named dialog played with its text and value
    // as the given kind (answers its id, 0 when none plays), whether the
    // dialog of that id plays, and its stop.
    virtual int PlayDialog(int, const char*, const char*, int) { return 0; }
    virtual bool IsDialogPlaying(int) const { return false; }
    virtual void StopDialog(int) {}
};
