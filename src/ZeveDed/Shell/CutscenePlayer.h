// The cutscenes as the session starts and stops them: the menu world's
// looped cutscene, every playing cutscene at once, and the set-up of a new
// world's cutscene points. The session makes it through the game's parts
// and owns it.
#pragma once

namespace qlr {
class BaseWorld;
class Entity;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class Vector3;
} // namespace qlr

// What the cutscenes ask of the game object: whether it destroys its
// world, its action and bridge worlds, the next unique id of a play, the
// switch of its world rendering, the controlled player's selected object
// (remembered by name while a main cutscene plays, then selected again)
// and the current unit taking the view back.
class CutsceneHost {
public:
    virtual ~CutsceneHost() = default;
    virtual bool IsDestroyingCutsceneWorld() const = 0;
    virtual qlr::BaseWorld* GetCutsceneActionWorld() const = 0;
    virtual qlr::BaseWorld* GetCutsceneBridgeWorld() const = 0;
    virtual int NextCutsceneId() = 0;
    virtual void SwitchCutsceneRendering() {}
    virtual const char* GetSelectedObjectName() const { return ""; }
    virtual void ClearSelectedObject() {}
    virtual void SelectObjectByName(const char*) {}
    virtual void ViewCurrentUnit() {}
    virtual void FadeInAfterCutscene(float) {}
    // The game's current camera entity; null without one.
    virtual qlr::Entity* GetCutsceneCamera() const { return nullptr; }
    // The ambient-occlusion material of the game's worlds: a cutscene's own
    // (the quality's variant of the name, the game's stored one when empty).
    virtual void ApplySSAOMaterial(const char*, bool, int) {}
};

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

    // The game object the cutscenes ask (not owned).
    virtual void SetHost(CutsceneHost*) {}
    // Once a frame before the worlds: the deferred loads, then every
    // playing cutscene advanced by the time slice (seconds).
    virtual void Update(float) {}
    // The application's focus: every cutscene's sounds paused or resumed;
    // the engine's pause: the current cutscene's video.
    virtual void PauseAll(bool) {}
    virtual void PauseVideo(bool) {}
    // The current cutscene applies its own SSAO material again (after the
    // game's one changed).
    virtual void ReapplySSAO() {}
    // The display's new size: the current cutscene's resize step.
    virtual void ResizeCurrent(unsigned, unsigned) {}
    // Stops the cutscene whose play has the id; false when none has it.
    virtual bool StopById(int) { return false; }
    // The scripts' starts: the bridge world's named point as the main
    // cutscene, and a main cutscene of a file at a position. The play's
    // unique id, 0 when nothing started.
    virtual int PlayCarrierCutscene(const char*, const char*, bool, const char*) { return 0; }
    virtual int PlayCutsceneOnPos(const char*, const qlr::Vector3&, int, bool, bool, const qlr::Vector3&) { return 0; }
    // The running cutscenes in a save: the count, then one record each
    // (the main one first); read back, they start again. False when the
    // records cannot be read.
    virtual void WriteRecords(qlr::SerializeOutputAdapter&) {}
    virtual bool ReadRecords(qlr::SerializeInputAdapter&) { return true; }
    // The same in two steps, for a load that reads its records before the
    // worlds they play in exist: read and kept, then started (and
    // forgotten).
    virtual bool ReadPendingRecords(qlr::SerializeInputAdapter&) { return true; }
    virtual void RestorePendingRecords() {}
};
