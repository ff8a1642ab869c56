// The camera of the action view: it follows the controlled unit (the unit
// gives its own first- or third-person view) or, with no unit under
// control, flies freely from the owner player's input; it adds the camera
// shakes of the player's current unit, writes world camera 0, and owns the
// colour grading of the action view (the smart-gamma material, tinted by
// shakes and swapped by cutscenes) and the screen effects of the unit's
// shield. One instance serves the game as its current camera.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/Control/ActionCameraHost.h"
#include "ZeveDed/Control/CameraController.h"
#include "ZeveDed/Core/AngleValue.h"
#include "ZeveDed/Entities/CameraEffect.h"
#include "ZeveDed/Entities/CameraSpriteRefract.h"
#include "ZeveDed/Entities/Interactive/Units/ShakeEntry.h"
#include "math/qlr_vector.h"

namespace qlr {
class Material;
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
} // namespace qlr

namespace game {

class ActionCamera : public CameraController {
public:
    static constexpr int ViewTypeAction = 1;
    // The game constants of free flight and the values they have before
    // the constants load.
    static constexpr int FlySpeedRecord = 3856, FlyMinRecord = 3857, FlyMaxRecord = 3858, FlyFasterRecord = 3859,
                         FlySlowerRecord = 3860;
    static constexpr float DefaultFlySpeed = 2500.0f, DefaultFlyMin = 200.0f, DefaultFlyMax = 1100.0f,
                           DefaultFlyFaster = 1.5f, DefaultFlySlower = 0.67f;
    // Seconds the camera stays where a camera message put it.
    static constexpr float MessageHold = 0.5f;
    static constexpr const char* SmartGammaMaterial = "postprocess/smartgamma";
    static constexpr const char* SmartGammaBackup = "_backupSmartGamma";
    static constexpr const char* ShieldSprite = "sprites/refraction/camerashield.spr";

    ActionCamera(const qlr::Class* cls, const qlr::EntitySource* source);
    ~ActionCamera() override;

    // The game the camera asks (null: none; see ActionCameraHost).
    static void SetHost(ActionCameraHost* host) { s_host = host; }
    static ActionCameraHost* GetHost() { return s_host; }
    // The game's action camera: the one made last, until it is cleaned up
    // (null for none). The units' and the drone's camera services reach it here.
    static ActionCamera* GetCurrent() { return s_current; }

    // ---- the camera update
    // For the controlled entity, or for the camera itself (free camera).
    void UpdateFor(GameEntity* entity);
    // World camera 0's vertical field of view = factor x 60 degrees.
    void SetZoomFactor(float factor);
    void FlyFaster();
    void FlySlower();
    void SetSubject(GameEntity* subject, InteractiveEntity* skillSource, bool refreshEffect);
    void ResetSubject(bool refreshEffect);
    void UpdateFreeLook();
    // Advances the shakes and, with apply, tints the action view.
    void ApplyShakes(const std::vector<ShakeEntry*>& shakes, bool apply);
    // Turns to the entity's death view now (the view it gives from its
    // matrix moved to the centre of its box) and writes it to world camera
    // 0; false (and nothing changes) when it gives none or no finite one.
    bool ShowDeathView(GameEntity* entity);
    // Forwarded to the game's current unit when it is a unit.
    void AddCameraShake(float amplitude, float duration, float frequency, float colour, float chroma, int key);
    // The end point of a trace from the camera along its forward axis.
    qlr::Vector3 TracePointFromCamera(GameEntity* ignored, float distance) const;
    CameraSpriteRefract* GetCameraShield() const { return m_shieldSprite; }

    // ---- the camera message (remote call 3): one matrix
    static void WriteCameraMessage(qlr::PacketSerializeOutputAdapter& out, const qlr::Matrix43& matrix);
    // Reads the message; a sender that may not move this camera, or a
    // matrix that is not finite, is read and dropped (the latter with one
    // warning). False when the message does not read.
    bool ReceiveCameraMessage(qlr::PacketSerializeInputAdapter& in, bool senderMayMove);
    float GetHoldTime() const { return m_holdTime; }

    // ---- colour grading and screen effects
    void SetSmartGammaMaterial(const char* name);
    void SetSmartGammaLerp(float t);
    void RestoreSmartGammaDefaults();
    void ShowCameraShield(bool on);
    void CameraEffectPulse(float intensity, bool immediate);
    void CameraEffectPulseAlt(float intensity, bool immediate);
    qlr::Material* GetSmartGamma() const { return m_smartGamma; }
    qlr::Material* GetChosenSmartGamma() const { return m_chosenSmartGamma; }
    qlr::Material* GetSmartGammaBackup() const { return m_smartGammaBackup; }
    CameraEffect* GetCameraEffect() const { return m_cameraEffect; }

    // ---- the camera's operations
    bool SetCameraMatrix(const qlr::Matrix43& matrix) override;
    bool SetCameraPosition(const qlr::Vector3& position) override;
    bool UpdateCamera() { return true; }
    // Stops the camera effect.
    void ApplyCamera();

    // ---- the entity's operations
    int GetViewType() const override { return ViewTypeAction; }
    // Switches into free fly.
    void TakeControl() override;
    void ReleaseControl() override;
    void CleanUp() override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    void EOnPostFrame(qlr::Entity* other, int extra) override;
    float GetYaw() const { return m_yaw; }
    float GetPitch() const;
    // The entity actions while the free camera stands in for a unit.
    void NextWeapon() override;
    void TeleportAction();
    bool IsInsideCaptureZone();
    void CaptureHere();
    void UseOn(qlr::Instance* instance);

    // ---- state
    bool IsFreeCamera() const { return m_freeCamera; }
    bool IsFreeFly() const { return m_freeFly; }
    float GetFlySpeed() const { return m_flySpeed; }
    float GetZoomFactor() const { return m_fovFactor; }
    // Zoom amount over its limit (0 without a limit).
    float GetZoomRatio() const { return m_zoomRatio; }
    float GetSubjectSkill() const { return m_subjectSkill; }
    float GetFlyYaw() const { return Signed(m_flyYaw); }
    float GetFlyPitch() const { return Signed(m_flyPitch); }
    float GetLookYaw() const { return Signed(m_lookYaw); }
    float GetLookPitch() const { return Signed(m_lookPitch); }
    const qlr::Matrix43& GetCameraMatrixBeforeShakes() const { return m_cameraMatrix; }
    // The time compensation of free flight for a time scale.
    static float TimeCompensation(float timeScale);
    // An angle read in (-180, 180].
    static float Signed(const AngleValue& angle);

protected:
    void WriteCameraTail(qlr::SerializeOutputAdapter& out) const override;
    bool ReadCameraTail(qlr::SerializeInputAdapter& in) override;
    void TakeCameraTail() override;

private:
    struct SavedState {
        bool freeCamera = true, freeFly = false;
        std::int32_t reserved = 0;
        float zoomTarget = 0, zoomLimit = 0, zoomAmount = 0, zoomRatio = 0, subjectSkill = 0, flySpeed = 0,
              fovFactor = 1, reservedFloat = 0, yaw = 0, smartGammaBlend = 0, defaultChroma = 0;
        qlr::Vector3 spareA = qlr::Vector3(0, 0, 0), spareB = qlr::Vector3(0, 0, 0);
        float flyYaw = 0, flyPitch = 0, lookYaw = 0, lookPitch = 0;
        qlr::Matrix43 cameraMatrix = qlr::Matrix43(true);
    };
    qlr::Matrix43 FreeFlyUpdate();
    void SmoothZoom(float dt);
    float TimeSlice() const;
    void ReleaseMaterial(qlr::Material*& material);
    void RefreshEffect(GameEntity* subject);
    bool IsDeveloperActionAllowed() const;

    bool DeathViewOf(GameEntity* entity, qlr::Matrix43& view) const;

    static inline ActionCameraHost* s_host = nullptr;
    static inline ActionCamera* s_current = nullptr;

    bool m_freeCamera = true;
    bool m_freeFly = false;
    std::int32_t m_reserved = 0;
    float m_zoomTarget = 0.0f;
    float m_zoomLimit = 0.0f;
    float m_zoomAmount = 0.0f;
    float m_zoomRatio = 0.0f;
    float m_subjectSkill = 0.0f;
    float m_flySpeed = DefaultFlySpeed;
    float m_fovFactor = 1.0f;
    float m_reservedFloat = 0.0f;
    float m_yaw = 0.0f;
    float m_holdTime = 0.0f;
    float m_smartGammaBlend = 0.0f;
    float m_defaultChroma = 0.0f;
    qlr::FColor m_defaultColour = {0.5f, 0.5f, 0.5f, 0.0f};
    qlr::Vector3 m_spareA = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_spareB = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Instance* m_anchorPoint = nullptr;
    AngleValue m_flyYaw;
    AngleValue m_flyPitch;
    AngleValue m_lookYaw;
    AngleValue m_lookPitch;
    qlr::Matrix43 m_cameraMatrix = qlr::Matrix43(true);
    CameraEffect* m_cameraEffect = nullptr;
    CameraSpriteRefract* m_shieldSprite = nullptr;
    qlr::Material* m_smartGamma = nullptr;
    qlr::Material* m_chosenSmartGamma = nullptr;
    qlr::Material* m_smartGammaBackup = nullptr;
    bool m_cleanedUp = false;
    bool m_nonFiniteWarned = false;
    SavedState m_saved;
};

} // namespace game
