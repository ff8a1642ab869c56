// The game entity that binds one of its world's engine cameras to an entity:
// every camera the game drives (the action camera, the strategy camera) is
// one. It holds the engine camera's index, the projection type, an origin
// and angles it places the camera at, and an enabled flag, and it pushes a
// matrix or a position into the engine camera while keeping its own matrix
// in step. A matrix that is not finite is refused and the previous one
// stays.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Shell/PlayerController.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {
class EntitySource;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class CameraController : public InteractiveEntity {
public:
    // The template identifier every camera class reports.
    static constexpr int CameraTemplateId = 2926;
    // The kind of view the player controller takes from a camera.
    static constexpr int ViewTypeEntity = 2;
    // The event-mask bits: the frame (tied to the enabled flag) and the
    // initialisation event.
    static constexpr qlr::uint EnabledEventBit = 64;
    static constexpr qlr::uint InitEventBit = 8;
    // Projection types.
    static constexpr int Perspective = 1;
    static constexpr int Orthographic = 2;

    // From the entity file's "camNumber" (the engine camera, default 0) and
    // "type" ("orthographic" or "perspective", exact case; anything else is
    // perspective). The source may be absent.
    CameraController(const qlr::Class* cls, const qlr::EntitySource* source);
    ~CameraController() override = default;

    // The player controller the take-control operation tells of the view
    // (null: none); the game's set-up gives it.
    static void SetPlayerController(PlayerController* controller) { s_playerController = controller; }
    static PlayerController* GetPlayerController() { return s_playerController; }

    // ---- the camera's operations
    virtual void Enable();
    virtual void Disable();
    virtual void OnCameraHook(int) {}
    // The entity at the stored origin and angles; in a world, the engine
    // camera takes the projection type and that placement.
    virtual void ApplyToWorld();
    virtual void SetupWorldCamera() {}
    // In a world: the engine camera and the entity take the matrix (the
    // entity's answer returned). Without a world, or with a matrix that is
    // not finite, nothing changes and the answer is false.
    virtual bool SetCameraMatrix(const qlr::Matrix43& matrix);
    // The matrix of the engine camera the other camera holds, when that
    // camera exists and is in a world.
    virtual void CopyFromCamera(CameraController* other);
    // The engine camera's matrix with its translation replaced, set on the
    // camera and the entity; false without a world or for a position that
    // is not finite.
    virtual bool SetCameraPosition(const qlr::Vector3& position);

    // ---- what the HUD, the strategic map and the units read (zero
    // without a world)
    qlr::Vector3 ProjectPoint(const qlr::Vector3& point) const;
    qlr::Vector3 GetCameraAxis() const;
    qlr::Vector3 GetCameraPosition() const;

    // ---- the entity's operations
    virtual int GetEntityTemplateId() const { return CameraTemplateId; }
    virtual int GetViewType() const { return ViewTypeEntity; }
    // The local player takes control: the player controller views this
    // camera's kind of view.
    virtual void TakeControl();
    virtual void ReleaseControl() {}
    virtual void CleanUp() {}
    void InitFromSource(const qlr::EntitySource*) override {}

    // The save record: the game entity's record, then the camera's
    // (enabled, the type as a byte, angles, origin). The camera index is
    // not saved. A record that does not read, or holds a type other than
    // perspective or orthographic or angles or an origin that are not
    // finite, changes nothing and sets the adapter's error.
    using InteractiveEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- state
    int GetCameraIndex() const { return m_cameraIndex; }
    bool IsEnabled() const { return m_enabled; }
    int GetProjectionType() const { return m_projectionType; }
    const qlr::Vector3& GetStoredAngles() const { return m_storedAngles; }
    const qlr::Vector3& GetStoredOrigin() const { return m_storedOrigin; }
    void SetStoredPlacement(const qlr::Vector3& origin, const qlr::Vector3& angles);

    static bool IsFinite(const qlr::Vector3& v);
    static bool IsFinite(const qlr::Matrix43& m);

protected:
    // The camera's part of the record, written and read by the classes
    // above in their own order; the reader checks and keeps what it read
    // until the take.
    struct CameraRecord {
        bool enabled = true;
        int projectionType = Perspective;
        qlr::Vector3 angles = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 origin = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    void WriteCameraRecord(qlr::SerializeOutputAdapter& out) const;
    static bool ReadCameraRecord(qlr::SerializeInputAdapter& in, CameraRecord& record);
    void TakeCameraRecord(const CameraRecord& record);
    // The class's own part after the camera record: written, read and
    // checked, then taken once the whole record proved sound.
    virtual void WriteCameraTail(qlr::SerializeOutputAdapter&) const {}
    virtual bool ReadCameraTail(qlr::SerializeInputAdapter&) { return true; }
    virtual void TakeCameraTail() {}

private:
    static inline PlayerController* s_playerController = nullptr;

    std::int32_t m_cameraIndex = 0;
    bool m_enabled = true;
    std::int32_t m_projectionType = Perspective;
    qlr::Vector3 m_storedAngles = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_storedOrigin = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

} // namespace game
