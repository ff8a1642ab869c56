// A point a camera looks from: the world camera it allocated (-1 for none),
// a perspective camera (type 1) with a vertical field of view of 45
// degrees.
#pragma once

#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace qlr {
class BaseWorld;
}

namespace game {

class CameraPoint : public NullObject {
public:
    static constexpr float FieldOfView = 45.0f;

    CameraPoint(const qlr::Class* cls, const qlr::EntitySource* source) : NullObject(cls, source) {}

    int GetCameraIndex() const { return m_camera; }
    // Allocates a free camera of the world once; -1 when none is free.
    int AllocateCamera(qlr::BaseWorld* world);
    // Gives the camera held back to the entity's world; holds none after.
    void ReleaseCamera();

private:
    int m_camera = -1;
};

} // namespace game
