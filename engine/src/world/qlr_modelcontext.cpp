// Mirror records and the two geometry helpers of the mirror set-up.
#include <cstring>

#include "world/qlr_pipeline.h"

namespace qlr {

bool Mirror::Setup(const Vector3& n, float d, const AAB& box, const Vector3& camera)
{
    normal = n;
    dist = d;
    word = 0;
    const Matrix33 rotation = Matrix33::FromRows(
        Vector3(1.0f - 2.0f * n.x * n.x, -2.0f * n.x * n.y, -2.0f * n.x * n.z),
        Vector3(-2.0f * n.x * n.y, 1.0f - 2.0f * n.y * n.y, -2.0f * n.y * n.z),
        Vector3(-2.0f * n.x * n.z, -2.0f * n.y * n.z, 1.0f - 2.0f * n.z * n.z));
    reflection = Matrix43(rotation, n * (2.0f * d));
    const Vector3 eyeReflected = reflection.TransformPoint(camera);

    // The face of the box across its thinnest axis, its corners projected
    // onto the plane, in order around the face.
    const Vector3 extent = box.max - box.min;
    int axis = 0;
    if (extent.y < extent[axis])
        axis = 1;
    if (extent.z < extent[axis])
        axis = 2;
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    Vector3 corners[4];
    const float uv[4][2] = {{box.min[u], box.min[v]}, {box.max[u], box.min[v]}, {box.max[u], box.max[v]},
                            {box.min[u], box.max[v]}};
    for (int i = 0; i < 4; ++i) {
        Vector3 c;
        c[axis] = box.min[axis];
        c[u] = uv[i][0];
        c[v] = uv[i][1];
        corners[i] = c - n * (Vector3::Dot(n, c) - d);
    }
    const bool flip = axis == 1 ? n[axis] >= 0.0f : n[axis] < 0.0f;
    frustum.Clear();
    for (int i = 0; i < 4; ++i) {
        const Vector3& a = corners[i];
        const Vector3& b = corners[(i + 1) % 4];
        Vector3 normalSide = flip ? Vector3::Cross(b - eyeReflected, a - eyeReflected)
                                  : Vector3::Cross(a - eyeReflected, b - eyeReflected);
        normalSide.Normalize();
        frustum.AddPlane(MPlane(normalSide, Vector3::Dot(normalSide, eyeReflected)));
    }
    dist += 1.0f;
    frustum.AddPlane(MPlane(normal, dist));
    eye = camera - normal * (Vector3::Dot(normal, camera) - dist) + normal * 2.0f;
    return true;
}

AAB BoundsOfPoints(const void* points, uint count, uint stride)
{
    AAB box(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f);
    const auto* bytes = static_cast<const unsigned char*>(points);
    for (uint i = 0; i < count; ++i) {
        Vector3 p;
        std::memcpy(&p, bytes + static_cast<size_t>(i) * stride, sizeof p);
        for (int k = 0; k < 3; ++k) {
            box.min[k] = p[k] < box.min[k] ? p[k] : box.min[k];
            box.max[k] = p[k] > box.max[k] ? p[k] : box.max[k];
        }
    }
    return box;
}

bool PlaneOfTriangles(const Vector3* vertices, const ushort* indices, uint indexCount, Vector3& normal, float& dist)
{
    for (uint i = 0; i + 2 < indexCount; i += 3) {
        const Vector3& a = vertices[indices[i]];
        const Vector3 e1 = (vertices[indices[i + 1]] - a).Normalized();
        const Vector3 e2 = (vertices[indices[i + 2]] - a).Normalized();
        if (Vector3::Dot(e1, e2) < 0.95f) {
            normal = Vector3::Cross(e1, e2).Normalized();
            dist = Vector3::Dot(normal, a);
            return true;
        }
    }
    return false;
}

} // namespace qlr
