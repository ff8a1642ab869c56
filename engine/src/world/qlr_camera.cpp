#include "world/qlr_camera.h"

#include <cmath>

namespace qlr {

namespace {

constexpr float kPi = 3.1415927f;

// The camera transform with the z component of each axis row negated.
Matrix43 FrustumBasis(const Matrix43& camera)
{
    Matrix43 m = camera;
    for (int i = 0; i < 3; ++i)
        m.m[i].z = -m.m[i].z;
    return m;
}

} // namespace

CameraParams::CameraParams()
    : m_Type(PROJ_NONE), m_fViewportX(0.0f), m_fViewportY(0.0f), m_fViewportWidth(0.0f), m_fViewportHeight(0.0f),
      m_fFOV(60.0f), m_fFarPlane(160000.0f), m_fNearPlane(5.0f), m_bProjectionValid(0)
{
    m_Camera.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
}

void CameraParams::UpdateViewMatrix()
{
    const Vector3* a = m_Camera.m;
    const Vector3& p = m_Camera.m[3];
    m_View.m[0] = Vector3(-a[1].x, -a[2].x, a[0].x);
    m_View.m[1] = Vector3(-a[1].y, -a[2].y, a[0].y);
    m_View.m[2] = Vector3(a[1].z, a[2].z, -a[0].z);
    m_View.m[3] = Vector3(p.x * a[1].x + p.y * a[1].y - p.z * a[1].z, p.x * a[2].x + p.y * a[2].y - p.z * a[2].z,
                          -(p.x * a[0].x + p.y * a[0].y - p.z * a[0].z));
}

void CameraParams::SetupProjectionMatrix(Matrix44& m, float aspect) const
{
    if (m_Type == PROJ_PERSPECTIVE) {
        const float f = m_fFOV * kPi / 180.0f;
        const float t = 1.0f / std::tan(f / 2.0f);
        m.SetZero();
        m.m[0].x = t / aspect;
        m.m[1].y = t;
        m.m[2].z = m_fFarPlane / (m_fFarPlane - m_fNearPlane);
        m.m[2].w = 1.0f;
        m.m[3].z = -m_fNearPlane * m_fFarPlane / (m_fFarPlane - m_fNearPlane);
    } else if (m_Type == PROJ_ORTHOGRAPHIC) {
        const float s = m_fFOV;
        m.SetZero();
        m.m[0].x = 2.0f / (s * aspect);
        m.m[1].y = 2.0f / s;
        m.m[2].z = 1.0f / (m_fFarPlane - m_fNearPlane);
        m.m[3].z = -m_fNearPlane / (m_fFarPlane - m_fNearPlane);
        m.m[3].w = 1.0f;
    }
}

void CameraParams::UpdateProjectMatrix()
{
    if (m_bProjectionValid)
        return;
    m_bProjectionValid = 1;
    if (m_fViewportHeight > 0.0f)
        SetupProjectionMatrix(m_Projection, m_fViewportWidth / m_fViewportHeight);
}

ViewFrustum CameraParams::SetupFrustum(float aspect, float far) const
{
    ViewFrustum frustum;
    float farPlane = far > 0.0f ? far : m_fFarPlane;
    if (farPlane == 0.0f)
        farPlane = 320000.0f;
    const float nearPlane = m_fNearPlane != 0.0f ? m_fNearPlane : 2.0f;
    const Matrix43 basis = FrustumBasis(m_Camera);
    if (m_Type == PROJ_PERSPECTIVE) {
        const float f = m_fFOV * kPi / 180.0f;
        frustum.InitPerspective(ViewFrustum::PLANES_ALL, basis, f * aspect, f, nearPlane, farPlane);
    } else if (m_Type == PROJ_ORTHOGRAPHIC) {
        const float s = m_fFOV;
        frustum.InitOrthographic(ViewFrustum::PLANES_ALL, basis, s * aspect, s, nearPlane, farPlane);
    }
    return frustum;
}

void CameraParams::SetupFrustumCorners(float aspect, float from, float to, float margin, Vector3* corners) const
{
    if (m_Type == PROJ_NONE || !corners)
        return;
    float n = (from > m_fNearPlane ? from : m_fNearPlane) - margin;
    if (n < 0.0f)
        n = 0.0f;
    const float f = (to < m_fFarPlane ? to : m_fFarPlane) + margin;
    // Perspective: the tangent of half the field of view; orthographic: half
    // the view height, scaled by the distance the same way.
    const float t = m_Type == PROJ_PERSPECTIVE ? std::tan(m_fFOV * kPi / 180.0f / 2.0f) : m_fFOV / 2.0f;
    const Matrix43 basis = FrustumBasis(m_Camera);
    const float distances[2] = {n, f};
    for (int k = 0; k < 2; ++k) {
        const float z = distances[k];
        const float h = t * z + margin;
        const float w = t * aspect * z + margin;
        const float us[4] = {-w, w, w, -w};
        const float ws[4] = {h, h, -h, -h};
        for (int c = 0; c < 4; ++c)
            corners[k * 4 + c] = m_Camera.m[3] + basis.m[0] * z + basis.m[1] * us[c] + basis.m[2] * ws[c];
    }
}

Vector3 CameraParams::ProjectVector(const Vector3& p)
{
    UpdateProjectMatrix();
    UpdateViewMatrix();
    const Vector3 view = m_View.TransformPoint(p);
    const Vector4 r = m_Projection.TransformRow(Vector4(view, 1.0f));
    float x = r.x / r.w;
    float y = r.y / r.w;
    float depth = r.z / r.w;
    if (!std::isfinite(x)) {
        x = 0.0f;
        depth = -1.0f;
    }
    if (!std::isfinite(y)) {
        y = 0.0f;
        depth = -1.0f;
    }
    return Vector3(m_fViewportX + (x + 1.0f) * m_fViewportWidth / 2.0f,
                   m_fViewportY + (1.0f - y) * m_fViewportHeight / 2.0f, depth);
}

void CameraParams::UnprojectVector(int x, int y, Vector3& origin, Vector3& direction) const
{
    if (m_fViewportWidth == 0.0f || m_fViewportHeight == 0.0f) {
        origin = Vector3(0.0f, 0.0f, 0.0f);
        direction = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    const Matrix43 inverse = m_View.Inverse();
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    Vector3 dir;
    if (m_Type == PROJ_ORTHOGRAPHIC) {
        const float s = m_fFOV;
        origin = inverse.TransformPoint(Vector3((fx - m_fViewportWidth / 2.0f) * s / m_fViewportHeight,
                                                -(fy - m_fViewportHeight / 2.0f) * s / m_fViewportHeight, 0.0f));
        dir = Vector3(0.0f, 0.0f, 1.0f);
    } else {
        origin = inverse.m[3];
        dir = Vector3((2.0f * fx / m_fViewportWidth - 1.0f) / m_Projection.m[0].x,
                      -(2.0f * fy / m_fViewportHeight - 1.0f) / m_Projection.m[1].y, 1.0f);
    }
    direction = inverse.TransformVector(dir);
    const float length = std::sqrt(Vector3::Dot(direction, direction));
    if (length > 0.0f)
        direction = direction * (1.0f / length);
}

ViewCamera::~ViewCamera()
{
    delete m_Aperture.adaptation;
    m_Aperture.adaptation = nullptr;
}

} // namespace qlr
