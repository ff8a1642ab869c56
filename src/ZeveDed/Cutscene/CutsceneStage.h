// What a cutscene asks of the place it plays in: its cutscene point, the
// point's world and the game around it. The cutscene point answers in the
// game; tests give a recording stage.
#pragma once

#include <string>

namespace qlr {
class Animation;
class BaseWorld;
class Entity;
class Matrix43;
class ScriptModule;
} // namespace qlr

namespace game {
class LipsyncPlayer;
}

class CutsceneStage {
public:
    virtual ~CutsceneStage() = default;

    // The point's entity name, and the point itself as an actor.
    virtual const char* GetStageName() const = 0;
    virtual qlr::Entity* GetStageEntity() = 0;
    // The point's world (null when it has none).
    virtual qlr::BaseWorld* GetStageWorld() { return nullptr; }
    // An entity of the point's world by name ("cutscene" names the point);
    // null when there is none.
    virtual qlr::Entity* FindActor(const char* name) = 0;
    // Whether an actor is one of the game's entities (it then takes the
    // cutscene's animation through its own operations).
    virtual bool IsGameEntity(qlr::Entity* actor) = 0;
    // The lip-sync player of a character actor, bound to its face; null
    // for any other actor and for a face without morph targets.
    virtual game::LipsyncPlayer* GetLipsyncPlayer(qlr::Entity*) { return nullptr; }

    // The point's video: whether it has one, and whether its playback is
    // running or paused.
    virtual bool HasVideo() const = 0;
    virtual bool IsVideoActive() const = 0;
    // Whether the cutscene plays in the editor.
    virtual bool IsEditor() const { return false; }

    // The world's script module (the parent of the cutscene's own); null
    // when the world has none.
    virtual qlr::ScriptModule* GetWorldScriptModule() = 0;
    // The point's script event "OnTimelineEvent".
    virtual void RaiseTimelineEvent(int event) = 0;

    // An animation of the cutscene file (one reference for the caller);
    // null when it cannot be had.
    virtual qlr::Animation* LoadAnimation(const char* path, bool fromXml) = 0;
    virtual void ReleaseAnimation(qlr::Animation* animation) = 0;
    // Loading batches of the resource manager around the file's resources.
    virtual void BeginLoading() {}
    virtual void EndLoading() {}

    // Actors: an animation started, shown at a frame (or, when the actor
    // plays it by its own time, advanced by the frame's time slice in
    // seconds to the progress), the actor's state around the cutscene and
    // its per-frame step, and its reset at the unload.
    virtual void StartActorAnimation(qlr::Entity* actor, qlr::Animation* animation, int blendIn, unsigned blendOut,
                                     int fps, int blendMode) = 0;
    virtual void ShowActorFrame(qlr::Entity* actor, qlr::Animation* animation, float frame, float progress,
                                bool byTime, float timeSlice) = 0;
    virtual void BeginActor(qlr::Entity*) {}
    virtual void UpdateActor(qlr::Entity*) {}
    virtual void EndActor(qlr::Entity*) {}
    virtual void ResetActor(qlr::Entity*) {}
    virtual void PlaceActors() {}

    // The camera model: started on an animation and shown at a frame; its
    // bones "fov" (local orientation) and "camera" (node transform times
    // the point's matrix) read back; false without a camera model.
    virtual void StartCameraAnimation(qlr::Animation*) {}
    virtual bool ShowCameraFrame(qlr::Animation* animation, float frame, qlr::Matrix43& fov,
                                 qlr::Matrix43& camera) = 0;
    // The world camera of the index takes the settings.
    virtual void ApplyCamera(int camera, float fov, float nearPlane, float farPlane, const qlr::Matrix43& matrix) = 0;
    // The position of a camera target by name ("$this" the point); false
    // when it does not resolve.
    virtual bool FindTargetPosition(const std::string& name, float out[3]) = 0;

    // Dialogs: played through the dialog display in the sound group's
    // scene (-1 none), their sound at the speaker unless notPositional (the
    // returned sound id, 0 for none), and its clearing.
    virtual int PlayDialog(const std::string& subtitle, qlr::Entity* speaker, int mode, int group, float overtime,
                           bool notPositional) = 0;
    virtual void ClearDialogs(int mode) = 0;
    virtual bool IsDialogPlaying(int sound) const = 0;
    virtual bool HasDialogDisplay() const { return true; }
    // Sounds: played (id, 0 for none), paused, resumed and stopped.
    virtual int PlaySound(const char* name, unsigned flags, qlr::Entity* source, int group) = 0;
    virtual void PauseSound(int) {}
    virtual void ResumeSound(int) {}
    virtual void StopSound(int id) = 0;

    // The game's current camera entity: its own effect stopped when a main
    // cutscene plays, the smart-gamma material it shows and its blend
    // towards that material.
    virtual void StopCameraEffect() {}
    virtual void SetCameraSmartGamma(const char*) {}
    virtual void SetCameraSmartGammaLerp(float) {}

    // The UI manager's screen fade (0 clear, 1 black).
    virtual float GetFade() const = 0;
    virtual void SetFade(float fade) = 0;
    // The screen the letterbox covers, and its two bars of the height
    // shown over the top and the bottom of it, then taken away.
    virtual void GetScreenSize(int& width, int& height) const = 0;
    virtual void ShowLetterbox(int /*width*/, int /*height*/, int /*bar*/) {}
    virtual void RemoveLetterbox() {}
    // Whether the point belongs to the game's list of playing cutscenes.
    virtual bool IsListedByGame() const { return false; }
};
