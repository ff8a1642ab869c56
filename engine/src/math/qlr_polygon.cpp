#include "math/qlr_polygon.h"

namespace qlr {

namespace {

inline float Cross2(const Vector3& a, const Vector3& b)
{
    return a.x * b.y - a.y * b.x;
}

bool ClockwiseOf(const Vector3* points, const int* list, int count)
{
    float area = Cross2(points[list[count - 1]], points[list[0]]);
    for (int i = 1; i < count; ++i)
        area += Cross2(points[list[i - 1]], points[list[i]]);
    return !(area >= 0.0f);
}

// Ear clipping over list[0..count-1]; emit(prev, corner, next) receives the
// point indices of each triangle. Answers the number of triangles.
template <class Emit> int EarClip(const Vector3* points, int* list, int n, Emit emit)
{
    int triangles = 0;
    if (n > 3) {
        bool o = ClockwiseOf(points, list, n);
        while (n > 3) {
            float best = 1e30f;
            int chosen = 0;
            for (int i = 0; i < n; ++i) {
                int ip = i == 0 ? n - 1 : i - 1;
                int in = i == n - 1 ? 0 : i + 1;
                const Vector3 &P = points[list[ip]], &C = points[list[i]], &N = points[list[in]];
                if ((Cross2(C - P, N - P) < 0.0f) != o)
                    continue; // reflex corner
                bool ear = true;
                for (int k = 0; k < n && ear; ++k) {
                    if (k == ip || k == i || k == in)
                        continue;
                    const Vector3& v = points[list[k]];
                    if ((Cross2(P - C, v - C) < 0.0f) != o && (Cross2(C - N, v - N) < 0.0f) != o &&
                        (Cross2(N - P, v - P) < 0.0f) != o)
                        ear = false;
                }
                if (!ear)
                    continue;
                float dx = P.x - N.x, dy = P.y - N.y;
                float d = dx * dx + dy * dy;
                if (best > d) { // the shortest new diagonal; ties keep the first
                    best = d;
                    chosen = i;
                }
            }
            int ip = chosen == 0 ? n - 1 : chosen - 1;
            int in = chosen == n - 1 ? 0 : chosen + 1;
            emit(list[ip], list[chosen], list[in]);
            ++triangles;
            for (int k = chosen; k < n - 1; ++k)
                list[k] = list[k + 1];
            --n;
        }
    }
    emit(list[0], list[1], list[2]);
    return triangles + 1;
}

} // namespace

bool IsPolygonClockwise(const Vector3* points, int count)
{
    float area = Cross2(points[count - 1], points[0]);
    for (int i = 1; i < count; ++i)
        area += Cross2(points[i - 1], points[i]);
    return !(area >= 0.0f);
}

bool IsTriangleClockwise(const Vector3* points, int a, int b, int c)
{
    return Cross2(points[b] - points[a], points[c] - points[a]) < 0.0f;
}

int PolyToTriangles(const Vector3* points, int count, Vector3* out)
{
    if (count < 3 || count > MAX_POLYGON_POINTS)
        return 0;
    int list[MAX_POLYGON_POINTS];
    for (int i = 0; i < count; ++i)
        list[i] = i;
    int written = 0;
    EarClip(points, list, count, [&](int a, int b, int c) {
        out[written++] = points[a];
        out[written++] = points[b];
        out[written++] = points[c];
    });
    return written;
}

int PolyToTriangleIndices(const Vector3* points, int count, const int* indices, int* out)
{
    if (count < 3 || count > MAX_POLYGON_POINTS)
        return 0;
    int list[MAX_POLYGON_POINTS];
    for (int i = 0; i < count; ++i)
        list[i] = indices[i];
    int written = 0;
    EarClip(points, list, count, [&](int a, int b, int c) {
        out[written++] = a;
        out[written++] = b;
        out[written++] = c;
    });
    return written;
}

void ClipPolygon(const Vector3* points, int count, const Vector3& normal, float distance, Vector3* front,
                 int* frontCount, Vector3* back, int* backCount)
{
    *frontCount = 0;
    *backCount = 0;
    if (count <= 0)
        return;
    bool anyFront = false, anyBack = false;
    for (int i = 0; i < count; ++i) {
        const float d = Vector3::Dot(normal, points[i]) - distance;
        anyFront = anyFront || d > CLIP_EPSILON;
        anyBack = anyBack || d < -CLIP_EPSILON;
    }
    if (!anyBack) {
        for (int i = 0; i < count; ++i)
            front[i] = points[i];
        *frontCount = count;
        return;
    }
    if (!anyFront) {
        for (int i = 0; i < count; ++i)
            back[i] = points[i];
        *backCount = count;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Vector3& p = points[i];
        const Vector3& q = points[(i + 1) % count];
        const float dp = Vector3::Dot(normal, p) - distance;
        const float dq = Vector3::Dot(normal, q) - distance;
        const int sp = dp > CLIP_EPSILON ? 1 : dp < -CLIP_EPSILON ? -1 : 0;
        const int sq = dq > CLIP_EPSILON ? 1 : dq < -CLIP_EPSILON ? -1 : 0;
        if (sp >= 0)
            front[(*frontCount)++] = p;
        if (sp <= 0)
            back[(*backCount)++] = p;
        if (sp * sq < 0) {
            const float t = dp / (dp - dq);
            const Vector3 cut = p + (q - p) * t;
            front[(*frontCount)++] = cut;
            back[(*backCount)++] = cut;
        }
    }
}

} // namespace qlr
