// What the action camera asks of the game around it: the session's state
// (cutscene, menus, time scale, the current unit and world), the owner
// player's input, the HUD, the camera views of the units it follows and the
// game's answers to the entity actions. The game's set-up gives the camera
// one; without it the camera flies with no input, at time scale 1, in no
// cutscene.
#pragma once

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {
class BaseWorld;
class Entity;
class Instance;
} // namespace qlr

namespace game {

class GameEntity;

// The owner player's movement input for one frame: each axis as the pad,
// the analogue stick and the keys give it, and the two sprint bytes.
struct CameraMotionInput {
    float padForward = 0.0f, analogForward = 0.0f, keyForward = 0.0f;
    float padSide = 0.0f, analogSide = 0.0f, keySide = 0.0f;
    float analogUp = 0.0f, keyUp = 0.0f;
    bool sprint = false, sprintAlt = false;
};

// Look deltas taken (and so consumed) from the owner player's look input.
struct CameraLookInput {
    float yaw = 0.0f;
    float pitch = 0.0f;
};

class ActionCameraHost {
public:
    virtual ~ActionCameraHost() = default;

    // ---- the session
    virtual bool InCutscene() const = 0;
    // The main menu, a modal widget or an overlay screen is open.
    virtual bool IsInputHeld() const = 0;
    virtual float GetTimeScale() const = 0;
    virtual bool IsMapShown() const = 0;
    virtual bool IsGameOver() const = 0;
    virtual bool IsNetworkSession() const = 0;
    virtual bool IsClient() const = 0;
    // The developer setting that lets the teleport and capture actions act.
    virtual bool AllowsDeveloperActions() const = 0;
    virtual qlr::BaseWorld* GetCurrentWorld() const = 0;
    // The game's current unit (null: the camera flies freely).
    virtual GameEntity* GetCurrentUnit() const = 0;
    // The game's current camera: the camera registers and clears itself.
    virtual void SetCurrentCamera(qlr::Entity* camera) = 0;
    // A game constant's float value, or the given default before the
    // constants load.
    virtual float GetConstant(int record, float fallback) const = 0;

    // ---- the owner player's input
    virtual CameraMotionInput GetMotionInput() const = 0;
    virtual CameraLookInput TakeLookInput() = 0;
    virtual bool IsFreeLookOn() const = 0;

    // ---- the HUD and the player
    virtual void SelectHUDPanel(int panel) = 0;
    virtual void SetHUDMotion(qlr::Entity* camera, const qlr::Vector3& angles, float height) = 0;
    virtual void UpdateTargetLock(GameEntity* unit, bool allTargets) = 0;
    virtual void AddMessage(const char* text) = 0;
    virtual void PlayGameSound(const char* name) = 0;

    // ---- the units the camera follows
    // The camera view the entity gives (its first- or third-person view);
    // false when it gives none.
    virtual bool GetSubjectView(GameEntity* entity, qlr::Matrix43& view) = 0;
    // The view of a dead unit from the given start (its translation at
    // the centre of the unit's box); false when it gives none.
    virtual bool GetDeathView(GameEntity* entity, qlr::Matrix43& view) = 0;

    // The end of a world trace from..to (trace flags 368, 2 and 4) that
    // passes over the ignored entity: the hit point, or to.
    virtual qlr::Vector3 TraceWorld(const qlr::Vector3& from, const qlr::Vector3& to, GameEntity* ignored) = 0;

    // ---- the entity actions
    // The owner player's current object, teleported to the position.
    virtual void TeleportCurrentObject(const qlr::Vector3& position, float yaw) = 0;
    virtual bool IsInCaptureZone(const qlr::Vector3& position) = 0;
    virtual void CaptureAt(const qlr::Vector3& position, bool flag) = 0;
    // A command centre's use for the owner player, or the player's own
    // entity nearest to the camera made the current object.
    virtual void UseOn(qlr::Instance* instance, const qlr::Vector3& cameraPosition) = 0;
};

} // namespace game
