#include "ZeveDed/Entities/CameraPoint.h"

#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"

namespace game {

int CameraPoint::AllocateCamera(qlr::BaseWorld* world)
{
    if (m_camera >= 0 || !world)
        return m_camera;
    const qlr::uint camera = world->AllocCamera(0xFFFFFFFFu);
    if (camera == 0xFFFFFFFFu)
        return -1;
    world->SetCameraType(camera, qlr::PROJ_PERSPECTIVE);
    world->SetCameraVerticalFOV(camera, FieldOfView);
    m_camera = int(camera);
    return m_camera;
}

void CameraPoint::ReleaseCamera()
{
    if (m_camera == -1)
        return;
    if (qlr::BaseWorld* world = GetWorld())
        world->FreeCamera(qlr::uint(m_camera));
    m_camera = -1;
}

} // namespace game
