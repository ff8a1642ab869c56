// A dialog player for the session's tests: the stand-in's own answers, and
// the scripts' dialogs recorded in the step log, each played under the next
// id (from 1), which then plays until it is stopped.
#pragma once

#include <string>

#include "standins/GameStandIns.h"
#include "standins/StandInDialogPlayer.h"

class RecordingDialogPlayer : public gamestandins::StandInDialogPlayer {
public:
    int PlayDialog(int kind, const char* name, const char* text, int value) override
    {
        m_dialogId = ++m_dialogsPlayed;
        gamestandins::StepLog().push_back("PlayDialog " + std::to_string(kind) + " " + (name ? name : "") + " " +
                                          (text ? text : "") + " " + std::to_string(value));
        return m_dialogId;
    }
    bool IsDialogPlaying(int id) const override { return id >= 0 && id == m_dialogId; }
    void StopDialog(int id) override
    {
        if (IsDialogPlaying(id))
            m_dialogId = -1;
    }

    int m_dialogsPlayed = 0;
    // The id of the dialog that plays (-1 none).
    int m_dialogId = -1;
};
