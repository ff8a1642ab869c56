// "OceanMat": the projected grid. Which screen region the grid covers so
// that exactly the visible part of the water plane z = 0 (plus a margin for
// the waves' displacement) is tessellated, how the grid turns with the
// camera's roll, and the registers that carry the result.
#include <cmath>

#include "materials/qlr_oceanmat.h"

namespace qlr {

namespace {

// How far below the water plane the waves may reach.
constexpr float WAVE_ALLOWANCE = 64.0f;

// The reference points of the grid frame.
const float FRAME_POINTS[4][2] = {{-1, 1}, {1, 1}, {0, 1}, {0, -1}};

Vector3 RowXYZ(const Matrix44& m, int i)
{
    return Vector3(m.m[i].x, m.m[i].y, m.m[i].z);
}

// (p, 1) * m divided by w.
Vector3 Coord(const Matrix44& m, const Vector3& p)
{
    const Vector4 r = m.TransformRow(Vector4(p, 1.0f));
    return Vector3(r.x / r.w, r.y / r.w, r.z / r.w);
}

Matrix44 Inverse(const Matrix44& m)
{
    Matrix44 out;
    if (!m.GetInverse(out))
        out.SetIdentity();
    return out;
}

float Dot2(const float a[2], const float b[2])
{
    return a[0] * b[0] + a[1] * b[1];
}

void Normalise2(float v[2])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
    }
}

Vector3 Normalised(const Vector3& v)
{
    const float sq = Vector3::Dot(v, v);
    return sq > 0.0f ? v * (1.0f / std::sqrt(sq)) : v;
}

void Transposed(const Matrix44& m, float out[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] = m.m[j][i];
}

} // namespace

void OceanMat::UnprojectPoints(const Matrix44& a, const Matrix44& b, const Vector3 in[4], Vector4 out[4],
                               float scale)
{
    for (int i = 0; i < 4; ++i) {
        const Vector3 q = Coord(b, in[i]);
        const Vector4 v = a.TransformRow(Vector4(q, 0.0f));
        out[i] = Vector4(v.x * scale, v.y * scale, v.z * scale, 0.0f);
    }
}

float OceanMat::WaterPlaneTopEdge(const Matrix44& a, const Matrix44& b, const Matrix44& p, const Matrix44& pi)
{
    static const Vector3 cube[8] = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0),
                                    Vector3(-1, -1, 1), Vector3(1, -1, 1), Vector3(1, 1, 1), Vector3(-1, 1, 1)};
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Coord(b, Coord(pi, cube[i]));
    bool found = false;
    float top = -1.0f;
    for (const auto& e : edges) {
        const Vector3& from = corners[e[0]];
        const Vector3& to = corners[e[1]];
        const float dz = to.z - from.z;
        if (dz == 0.0f)
            continue;
        const float t = -from.z / dz;
        if (t < 0.0f || t > 1.0f)
            continue;
        const Vector3 crossing = from + (to - from) * t;
        const Vector4 h = p.TransformRow(Vector4(Coord(a, crossing), 1.0f));
        const float y = h.y / h.w;
        if (!found || y > top)
            top = y;
        found = true;
    }
    return found ? top : -1.0f;
}

OceanMat::GridFrame OceanMat::ComputeGrid(const GridInput& in)
{
    GridFrame g;
    const Vector3 eye(in.eye.x, in.eye.y, in.eye.z);

    // The camera above the origin at the eye height, and the projector.
    Matrix44 rotation = in.view;
    rotation.m[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    g.camera = Inverse(rotation);
    g.camera.m[3] = Vector4(0.0f, 0.0f, eye.z, 1.0f);
    g.inverseCamera = Inverse(g.camera);
    g.inverseProjection = Inverse(in.projection);
    const Vector3 right = RowXYZ(g.camera, 0);
    const Vector3 up = RowXYZ(g.camera, 1);
    const Vector3 forward = RowXYZ(g.camera, 2);

    g.projector = g.camera;
    if (1.0f - std::fabs(forward.z) < 0.001f) {
        Vector3 r = Vector3(forward.y, -forward.x, 0.0f);
        // Straight up or down the forward vector has no level part: the
        // camera's own right vector, levelled, keeps the projector whole.
        if (Vector3::Dot(r, r) == 0.0f)
            r = Vector3(right.x, right.y, 0.0f);
        r = Normalised(r);
        Vector3 u = Normalised(Vector3::Cross(r, forward));
        if (Vector3::Dot(r, right) < 0.0f)
            r = r.Negated();
        if (Vector3::Dot(u, up) < 0.0f)
            u = u.Negated();
        g.projector.m[0] = Vector4(r, 0.0f);
        g.projector.m[1] = Vector4(u, 0.0f);
        g.projector.m[2] = Vector4(forward, 0.0f);
        g.projector.m[3] = Vector4(0.0f, 0.0f, eye.z, 1.0f);
        g.rebuilt = true;
    }
    g.inverseProjector = Inverse(g.projector);

    UnprojectPoints(g.camera, g.inverseProjection, NDCoordsFar, g.rays, in.depthRange / in.farPlane);

    // The largest screen shift between the water plane and the plane the
    // deepest waves reach, at the frustum's far corners.
    if (eye.z < 0.0f) {
        g.margin = 1.0f;
    } else {
        for (const Vector4& ray : g.rays) {
            const Vector3 d(ray.x, ray.y, ray.z);
            if (std::fabs(d.z) < 0.00000001f)
                continue;
            const float t = (-WAVE_ALLOWANCE - eye.z) / d.z;
            if (t < 0.0f)
                continue;
            const Vector3 x = eye + d * t;
            const Vector3 offset = x - eye;
            if (std::sqrt(Vector3::Dot(offset, offset)) > in.farPlane)
                continue;
            const Vector3 onPlane = Coord(in.projection, Coord(in.view, Vector3(x.x, x.y, 0.0f)));
            const Vector3 below = Coord(in.projection, Coord(in.view, x));
            g.margin = std::fmax(g.margin, std::fabs(onPlane.x - below.x));
            g.margin = std::fmax(g.margin, std::fabs(onPlane.y - below.y));
        }
    }

    g.topProjector = WaterPlaneTopEdge(g.inverseProjector, g.projector, in.projection, g.inverseProjection);
    g.topCamera = WaterPlaneTopEdge(g.inverseCamera, g.camera, in.projection, g.inverseProjection);
    g.visible = g.topCamera > -0.9999f;

    // The grid frame turned with the roll, its top edge on the horizon.
    float a = g.rebuilt ? 1.0f : up.z;
    float b = right.z;
    const float sq = a * a + b * b;
    if (sq != 1.0f && sq > 0.0f) {
        const float length = std::sqrt(sq);
        a /= length;
        b /= length;
    }
    const float aspect = in.aspect;
    g.c101[0] = a;
    g.c101[1] = b * aspect;
    g.c101[2] = -b * aspect;
    g.c101[3] = a;
    float q[4][2];
    for (int i = 0; i < 4; ++i) {
        const float* p = FRAME_POINTS[i];
        q[i][0] = a * p[0] + b * aspect * p[1];
        q[i][1] = -b * aspect * p[0] + a * p[1] - (1.0f - g.topProjector);
    }
    float n[2] = {q[1][1] - q[0][1], q[0][0] - q[1][0]};
    Normalise2(n);
    float corner[2];
    if (up.z >= 0.0f) {
        corner[0] = q[0][1] >= q[1][1] ? -1.0f : 1.0f;
        corner[1] = -1.0f;
    } else {
        corner[0] = q[0][1] >= q[1][1] ? -1.0f : 1.0f;
        corner[1] = 1.0f;
    }
    const float h = (up.z > -0.05f && up.z < 0.0f) ? 2.0f : Dot2(n, corner) - Dot2(n, q[0]);
    const float height = std::fmin(h, 2.0f * aspect);
    float k[2] = {q[3][1] - q[2][1], q[2][0] - q[3][0]};
    Normalise2(k);
    const float c = Dot2(k, q[2]);
    float halfWidth = 0.0f;
    static const float screen[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& s : screen)
        halfWidth = std::fmax(halfWidth, std::fabs(Dot2(k, s) - c));

    // Views close to straight up or down widen the grid a little and move
    // its horizon line.
    float widen = 1.0f;
    float line = g.topProjector;
    const float v = std::fabs(a);
    if (v > 0.85f && v < 1.0f) {
        const float t = (v - 0.85f) / 0.15f;
        const float tt = t < 0.5f ? 2.0f * t : 2.0f * (1.0f - t);
        const float gap = 1.0f - tt;
        const float g2 = gap * gap, g4 = g2 * g2;
        const float w = 1.0f - g4 * g4;
        widen = 1.0f + 0.25f * w;
        const float d = 0.6f * w;
        if (a > 0.0f && g.topProjector > 0.9f)
            line = g.topProjector + d;
        if (a <= 0.0f)
            line = g.topProjector - d;
    }
    g.c102[0] = widen * halfWidth;
    g.c102[1] = widen * height;
    g.c102[2] = (in.stereo ? 1.15f : 1.0f) + g.margin;
    g.c102[3] = line;

    Transposed(g.inverseProjection, g.c92);
    Transposed(g.camera, g.c96);
    const Vector3 far(forward.x * in.farPlane, forward.y * in.farPlane, forward.z * in.farPlane + eye.z);
    g.c100[0] = forward.x;
    g.c100[1] = forward.y;
    g.c100[2] = forward.z;
    g.c100[3] = -Vector3::Dot(forward, far);

    // Wave heights fade between the two distances, scaled by the eye height.
    const float lo = 32.0f * in.minDistHeight;
    const float hi = std::fmax(lo + 1.0f, in.maxDistHeight);
    const float hi32 = 32.0f * hi;
    float heightShare = eye.z / 1000.0f;
    heightShare = heightShare < 0.0f ? 0.0f : (heightShare > 1.0f ? 1.0f : heightShare);
    g.c104[0] = 1.0f / (lo + (hi32 - lo) * heightShare);
    g.c104[1] = g.c104[2] = g.c104[3] = 0.0f;
    return g;
}

} // namespace qlr
