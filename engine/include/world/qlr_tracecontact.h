// The result record of a line traced against one entity's visual object:
// where the line met it, the plane there, and the material of the surface.
// A script object of class "TraceContact" is only written as one when its
// native part is this record.
#pragma once
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"

namespace qlr {

class QLR_API TraceContact : public Instance {
public:
    TraceContact() = default;
    TraceContact(const TraceContact&) = default;
    TraceContact& operator=(const TraceContact&) = default;
    ~TraceContact() override = default;

    float fraction = 1.0f;
    int content = 0;
    Vector3 position = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 normal = Vector3(0.0f, 0.0f, 0.0f);
    float planeDistance = 0.0f;
    int triangle = -1;
    int mesh = -1;
    uint surfaceParameters = 0;
    uint materialFlags = 0;
    // The material's name and the name of the default skin's material.
    const char* materialName = nullptr;
    const char* originalMaterialName = nullptr;
};

} // namespace qlr
