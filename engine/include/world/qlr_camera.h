// The cameras of a world: projection parameters with the camera transform
// and the view matrix derived from it, frustum and frustum-slice corners,
// and conversion between world points and screen pixels. World space has z
// up; a camera looks along the first row of its transform and maps world z
// to view y.
#pragma once
#include "math/qlr_matrix.h"
#include "math/qlr_viewfrustum.h"

namespace qlr {

class RenderTarget;

enum ProjType : int { PROJ_NONE = 0, PROJ_PERSPECTIVE = 1, PROJ_ORTHOGRAPHIC = 2 };

class QLR_API CameraParams {
public:
    CameraParams();

    bool IsSet() const { return m_Type != PROJ_NONE; }

    // The frustum for the aspect; far > 0 replaces the far plane.
    ViewFrustum SetupFrustum(float aspect, float far) const;
    // The eight corners of the slice from..to (near four, then far four).
    void SetupFrustumCorners(float aspect, float from, float to, float margin, Vector3* corners) const;
    // (screen x, screen y, depth); depth -1 for a point the projection
    // cannot place.
    Vector3 ProjectVector(const Vector3& p);
    // The world ray through pixel (x, y).
    void UnprojectVector(int x, int y, Vector3& origin, Vector3& direction) const;
    void SetupProjectionMatrix(Matrix44& m, float aspect) const;
    // Rebuilds the view matrix from the camera transform.
    void UpdateViewMatrix();

    ProjType m_Type;
    Matrix43 m_Camera;
    Matrix43 m_View;
    Matrix44 m_Projection;
    float m_fViewportX, m_fViewportY, m_fViewportWidth, m_fViewportHeight;
    float m_fFOV;
    float m_fFarPlane;
    float m_fNearPlane;
    int m_bProjectionValid;

protected:
    void UpdateProjectMatrix();
};

class QLR_API ViewCamera : public CameraParams {
public:
    // An owned object the aperture may carry (deleted with the camera).
    class ApertureObject {
    public:
        virtual ~ApertureObject() = default;
    };
    // The camera's exposure record: the adaptation state that moves it
    // (owned), the brightness it aims at, the factor the world light takes
    // from it (BaseWorld::UpdateWorldLightHDR; 1 keeps the sun as it is) and
    // the aperture of the tone curve.
    struct Aperture {
        ApertureObject* adaptation = nullptr;
        float wantedBrightness = 0.0f;
        float worldLightFactor = 1.0f;
        float aperture = 0.0f;
    };

    ViewCamera() = default;
    ViewCamera(const ViewCamera&) = delete;
    ViewCamera& operator=(const ViewCamera&) = delete;
    ~ViewCamera();

    RenderTarget* GetRenderTarget() const { return m_pRenderTarget; }
    Aperture& GetAperture() { return m_Aperture; }

    RenderTarget* m_pRenderTarget = nullptr;
    Aperture m_Aperture;
};

} // namespace qlr
