// The physics library's debug drawing turned into the engine's debug shapes
// (physics coordinates times 32; colours of three floats packed opaque).
#pragma once
#include "physics/qlr_bulletworld.h"

namespace qlr {

class QLR_API BulletDebugDraw : public btIDebugDraw {
public:
    // 0xFF000000 | r << 16 | g << 8 | b, each channel 0-1 times 255 (out of
    // range channels are held to 0-255).
    static uint PackColor(const btVector3& color);

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                      btScalar alpha) override;
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { m_iDebugMode = mode; }
    int getDebugMode() const override { return m_iDebugMode; }
    void drawAabb(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawTransform(const btTransform& transform, btScalar length) override;
    void drawBox(const btVector3& min, const btVector3& max, const btVector3& color) override;
    void drawBox(const btVector3& min, const btVector3& max, const btTransform& transform,
                 const btVector3& color) override;

private:
    int m_iDebugMode = 0;
};

} // namespace qlr
