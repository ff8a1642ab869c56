// The cutscenes as the session starts and stops them: the menu world's
// looped cutscene, every playing cutscene at once, and the set-up of a new
// world's cutscene points. The session makes it through the game's parts
// and owns it.
#pragma once

namespace qlr {
class BaseWorld;
class Entity;
} // namespace qlr

class CutscenePlayer {
public:
    virtual ~CutscenePlayer() = default;
    // Resets the cutscene point and starts it looped without fades; false
    // when it cannot start.
    virtual bool StartLooped(qlr::Entity* point) = 0;
    virtual void Stop(qlr::Entity* point) = 0;
    // Stops the current and every playing cutscene.
    virtual void StopAll() = 0;
    // Lets each cutscene point of the world initialise.
    virtual void InitPoints(qlr::BaseWorld* world) = 0;
    virtual bool IsRunning() const = 0;
    // The current cutscene: whether there is one, its play's unique id,
    // the world it plays in and whether it has finished; and whether a
    // playing cutscene's play has that id.
    virtual bool HasCurrent() const { return false; }
    virtual int GetCurrentPlayId() const { return 0; }
    virtual qlr::BaseWorld* GetCurrentWorld() const { return nullptr; }
    virtual bool IsCurrentFinished() const { return true; }
    virtual bool IsPlayingId(int) const { return false; }
};
