// A dialog player for the session's tests: each line recorded in the step
// log ("Dialog <subtitle> speaker yes|none mode <m> scene <s> positional
// 0|1") with each clearing ("Dialog clear <mode>"), playing no sound; and the
// scripts' dialogs recorded as well, each played under the next id (from
// 1), which then plays until it is stopped.
#pragma once

#include <cstdio>
#include <string>

#include "ZeveDed/Shell/DialogPlayer.h"
#include "standins/GameStandIns.h"

class RecordingDialogPlayer : public DialogPlayer {
public:
    int Play(const std::string& subtitle, qlr::Entity* speaker, int mode, int scene, float,
             bool notPositional) override
    {
        char line[256];
        std::snprintf(line, sizeof line, "Dialog %s speaker %s mode %d scene %d positional %d", subtitle.c_str(),
                      speaker ? "yes" : "none", mode, scene, notPositional ? 0 : 1);
        gamestandins::StepLog().push_back(line);
        return 0;
    }
    void Clear(int mode) override { gamestandins::NoteValue("Dialog clear", mode); }
    bool IsPlaying(int) const override { return false; }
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
    void Update(float) override {}

    int m_dialogsPlayed = 0;
    // The id of the dialog that plays (-1 none).
    int m_dialogId = -1;
};
