// The game object's debug manager, stepped once a frame with the action
// world's time slice: keeps single-player games on player 1, moves the
// viewed entity to the script global "setpos", and ends the program five
// seconds after an armed automatic exit, saving and loading the game once
// on the way; and keeps the developer's console commands while the
// developer setting is on and no network session runs.
#pragma once

#include <memory>

#include "ZeveDed/Shell/DebugCommands.h"
#include "ZeveDed/Shell/DebugDumpSource.h"

namespace qlr {
class Engine;
}

class DebugManager {
public:
    // What a step acts on; the game object supplies it, and the islands
    // the debug dumps read.
    struct Host : DebugDumpSource {
        virtual bool HasNetHost() = 0;
        // The settings' developer switch.
        virtual bool AllowsDebugCommands() { return false; }
        // The engine the console commands register with (null: none).
        virtual qlr::Engine* GetConsoleEngine();
        virtual int GetControlledPlayerId() = 0;
        virtual void SetControlledPlayer(int id) = 0;
        // Reads the script global "setpos" (false when there is none).
        virtual bool GetSetPos(float out[3]) = 0;
        virtual void ClearSetPos() = 0;
        virtual void MoveCurrentCamera(const float pos[3]) = 0;
        // The automatic exit's save check: the game saved, played on a few
        // frames, loaded again and played the same frames again.
        virtual void RunSaveCheck() {}
        // A frame of the automatic exit's wait after the save check began;
        // true while the check still plays its frames (the exit waits for
        // it: on a slow machine its frames take more of the game's time).
        virtual bool StepSaveCheck() { return false; }
    };
    // Seconds into the automatic exit's wait at which the save check runs:
    // late in the wait, once what the world's start set going (the input
    // script's map click, a burning part's end) has played out, so that the
    // save holds it.
    static constexpr float SaveCheckTime = 4.5f;

    void Update(Host& host, float timeSlice);
    float GetAutoExitTime() const { return m_autoExitTime; }
    // The console commands while they are allowed; null otherwise.
    DebugCommands* GetCommands() const { return m_commands.get(); }

private:
    void UpdateCommands(Host& host);

    std::unique_ptr<DebugCommands> m_commands;
    float m_autoExitTime = 0.0f;
    bool m_saveChecked = false;
};
