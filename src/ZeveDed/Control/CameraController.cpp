#include "ZeveDed/Control/CameraController.h"

#include <cmath>
#include <cstring>

#include "core/qlr_serialize.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"
#include "world/qlr_entitysource.h"

namespace game {

CameraController::CameraController(const qlr::Class* cls, const qlr::EntitySource* source)
    : InteractiveEntity(cls, source)
{
    if (source) {
        m_cameraIndex = source->GetIntDef(qlr::CStr("camNumber"), 0);
        const qlr::CStr type = source->GetStringDef(qlr::CStr("type"), qlr::CStr(""));
        const char* text = type.cstr() ? type.cstr() : "";
        if (std::strcmp(text, "orthographic") == 0)
            m_projectionType = Orthographic;
        else if (std::strcmp(text, "perspective") == 0)
            m_projectionType = Perspective;
    }
    SetEventMask(InitEventBit);
}

bool CameraController::IsFinite(const qlr::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool CameraController::IsFinite(const qlr::Matrix43& m)
{
    return IsFinite(m.m[0]) && IsFinite(m.m[1]) && IsFinite(m.m[2]) && IsFinite(m.m[3]);
}

void CameraController::Enable()
{
    m_enabled = true;
    SetEventMask(EnabledEventBit);
}

void CameraController::Disable()
{
    m_enabled = false;
    ClearEventMask(EnabledEventBit);
}

void CameraController::SetStoredPlacement(const qlr::Vector3& origin, const qlr::Vector3& angles)
{
    if (!IsFinite(origin) || !IsFinite(angles))
        return;
    m_storedOrigin = origin;
    m_storedAngles = angles;
}

void CameraController::ApplyToWorld()
{
    SetOrigin(m_storedOrigin);
    SetAngles(m_storedAngles);
    if (qlr::BaseWorld* world = GetWorld()) {
        const auto index = static_cast<qlr::uint>(m_cameraIndex);
        world->SetCameraType(index, static_cast<qlr::ProjType>(m_projectionType));
        world->SetCamera(index, m_storedAngles, m_storedOrigin);
    }
}

bool CameraController::SetCameraMatrix(const qlr::Matrix43& matrix)
{
    qlr::BaseWorld* world = GetWorld();
    if (!world || !IsFinite(matrix))
        return false;
    world->SetCamera(static_cast<qlr::uint>(m_cameraIndex), matrix);
    return SetMatrix(matrix);
}

void CameraController::CopyFromCamera(CameraController* other)
{
    if (!other || !other->GetWorld())
        return;
    const qlr::Matrix43 matrix = other->GetWorld()->GetCamera(static_cast<qlr::uint>(other->m_cameraIndex)).m_Camera;
    SetCameraMatrix(matrix);
}

bool CameraController::SetCameraPosition(const qlr::Vector3& position)
{
    qlr::BaseWorld* world = GetWorld();
    if (!world || !IsFinite(position))
        return false;
    const auto index = static_cast<qlr::uint>(m_cameraIndex);
    qlr::Matrix43 matrix = world->GetCamera(index).m_Camera;
    matrix.m[3] = position;
    world->SetCamera(index, matrix);
    return SetMatrix(matrix);
}

qlr::Vector3 CameraController::ProjectPoint(const qlr::Vector3& point) const
{
    qlr::BaseWorld* world = GetWorld();
    if (!world)
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::CameraParams params = world->GetCamera(static_cast<qlr::uint>(m_cameraIndex));
    return params.ProjectVector(point);
}

qlr::Vector3 CameraController::GetCameraAxis() const
{
    qlr::BaseWorld* world = GetWorld();
    return world ? world->GetCamera(static_cast<qlr::uint>(m_cameraIndex)).m_Camera.m[0]
                 : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 CameraController::GetCameraPosition() const
{
    qlr::BaseWorld* world = GetWorld();
    return world ? world->GetCamera(static_cast<qlr::uint>(m_cameraIndex)).m_Camera.m[3]
                 : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void CameraController::TakeControl()
{
    if (s_playerController)
        s_playerController->SetViewTarget(GetViewType());
}

void CameraController::WriteCameraRecord(qlr::SerializeOutputAdapter& out) const
{
    out.WriteBool(m_enabled);
    out.WriteUInt8(static_cast<qlr::uchar>(m_projectionType));
    out.WriteVector3(m_storedAngles);
    out.WriteVector3(m_storedOrigin);
}

bool CameraController::ReadCameraRecord(qlr::SerializeInputAdapter& in, CameraRecord& record)
{
    record.enabled = in.ReadBool();
    record.projectionType = in.ReadUInt8();
    in.ReadVector3(record.angles);
    in.ReadVector3(record.origin);
    return !in.HasReadError() &&
           (record.projectionType == Perspective || record.projectionType == Orthographic) &&
           IsFinite(record.angles) && IsFinite(record.origin);
}

void CameraController::TakeCameraRecord(const CameraRecord& record)
{
    m_enabled = record.enabled;
    m_projectionType = record.projectionType;
    m_storedAngles = record.angles;
    m_storedOrigin = record.origin;
}

void CameraController::Serialize(qlr::SerializeOutputAdapter& out)
{
    GameEntity::Serialize(out);
    WriteCameraRecord(out);
    WriteCameraTail(out);
}

void CameraController::Serialize(qlr::SerializeInputAdapter& in)
{
    SavedEntity saved;
    if (!ReadEntityRecord(in, saved))
        return;
    CameraRecord record;
    if (!ReadCameraRecord(in, record) || !ReadCameraTail(in)) {
        in.SetReadError();
        return;
    }
    TakeEntityRecord(saved);
    TakeCameraRecord(record);
    TakeCameraTail();
}

} // namespace game
