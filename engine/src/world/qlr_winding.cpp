#include "world/qlr_winding.h"

#include <cstddef>
#include <cstring>

#include "common/qlr_memory.h"

namespace qlr {

Winding* CreateWinding(uint capacity)
{
    if (capacity > Winding::MAX_POINTS)
        return nullptr;
    const uint points = capacity ? capacity : 1;
    const uint bytes = static_cast<uint>(offsetof(Winding, points) + sizeof(Vector3) * points);
    auto* w = static_cast<Winding*>(MemoryManager::Alloc(bytes));
    if (!w)
        return nullptr;
    w->count = 0;
    w->capacity = static_cast<unsigned short>(capacity);
    w->next = nullptr;
    return w;
}

Winding* CreateWindingFrom(uint count, const Vector3* points)
{
    Winding* w = CreateWinding(count);
    if (w)
        WindingSetPoints(w, count, points);
    return w;
}

Winding* CopyWinding(const Winding* winding)
{
    return CreateWindingFrom(winding->count, winding->points);
}

void WindingSetPoints(Winding* winding, uint count, const Vector3* points)
{
    winding->count = static_cast<unsigned short>(count);
    if (count)
        std::memcpy(static_cast<void*>(winding->points), points, sizeof(Vector3) * count);
}

Vector3* WindingAddPoint(Winding* winding, const Vector3& point)
{
    Vector3* at = winding->points + winding->count++;
    *at = point;
    return at;
}

Vector3* WindingReserve(Winding* winding, uint n)
{
    Vector3* first = winding->points + winding->count;
    winding->count = static_cast<unsigned short>(winding->count + n);
    return first;
}

float WindingPlane(const Winding* winding, Vector3& normal)
{
    const Vector3& p0 = winding->points[0];
    normal = Vector3::Cross(winding->points[2] - p0, winding->points[1] - p0);
    const float squared = normal.LengthSquared();
    if (squared > 0.0f)
        normal = normal * (1.0f / Sqrt(squared));
    return Vector3::Dot(normal, p0);
}

float WindingArea(const Winding* winding)
{
    if (winding->count < 3)
        return 0.0f;
    const Vector3& p0 = winding->points[0];
    float area = 0.0f;
    for (uint i = 1; i + 1 < winding->count; ++i) {
        const float length = Vector3::Cross(winding->points[i] - p0, winding->points[i + 1] - p0).Length();
        if (length != 0.0f)
            area += 0.5f * length;
    }
    return area;
}

void WindingBounds(const Winding* winding, AAB& box)
{
    box.min = box.max = winding->points[0];
    for (uint i = 1; i < winding->count; ++i) {
        const Vector3& p = winding->points[i];
        for (int k = 0; k < 3; ++k) {
            if (p[k] < box.min[k])
                box.min[k] = p[k];
            if (p[k] > box.max[k])
                box.max[k] = p[k];
        }
    }
}

void FreeWinding(Winding* winding)
{
    if (winding)
        MemoryManager::Free(winding);
}

} // namespace qlr
