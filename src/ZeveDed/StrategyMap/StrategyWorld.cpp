#include "ZeveDed/StrategyMap/StrategyWorld.h"

#include "core/qlr_logseam.h"
#include "environment/qlr_skydomerenderer.h"
#include "math/qlr_vector.h"
#include "world/qlr_camera.h"
#include "world/qlr_light.h"
#include "world/qlr_worldrenderers.h"

namespace strategymap {

namespace {

// The light stores its colours opaque whatever alpha they were given, so
// a colour is black when its three channels are.
bool IsBlack(const qlr::FColor& c)
{
    return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f;
}

} // namespace

StrategyWorld::~StrategyWorld() = default;

void StrategyWorld::Init()
{
    if (qlr::SkyRenderer* sky = GetSkyRenderer()) {
        if (auto* dome = dynamic_cast<qlr::SkyDomeRenderer*>(sky))
            dome->DisableFog(-1.0f, -1.0f);
        sky->SetCameraMask(0);
    }
    const qlr::WorldLight* light = GetWorldLight();
    if (light && IsBlack(light->ambient) && IsBlack(light->diffuse)) {
        qlr::LogSeamF(0, "StrategyWorld::Init -> Cannot find world light, using default one");
        qlr::Vector3 down(0.0f, 0.0f, -1.0f);
        down.Normalize();
        SetWorldLight(qlr::FColor{1.0f, 1.0f, 1.0f, 1.0f}, qlr::FColor{0.0f, 0.0f, 0.0f, 1.0f},
                      qlr::FColor{0.0f, 0.0f, 0.0f, 1.0f}, down, 1.0f, true);
    }
}

bool StrategyWorld::Render(qlr::Pipeline* pipeline, qlr::uint camera)
{
    ++m_frames;
    if (m_framesDrawn) {
        MapFrameStats frame;
        frame.Begin();
        const bool drawn = GameWorldBase::Render(pipeline, camera);
        frame.End();
        m_draws += frame.draws;
        return drawn;
    }
    m_firstFrame.Begin();
    const bool drawn = GameWorldBase::Render(pipeline, camera);
    m_firstFrame.End();
    m_framesDrawn = true;
    m_draws += m_firstFrame.draws;
    qlr::LogSeamF(0, "Strategy map: %u buffers, %llu draws, %llu primitives", m_firstFrame.buffers,
                  static_cast<unsigned long long>(m_firstFrame.draws),
                  static_cast<unsigned long long>(m_firstFrame.primitives));
    qlr::LogSeamF(0, "Strategy map: frame drawn in %.3f ms", m_firstFrame.milliseconds);
    const int projection = camera < NUM_CAMERAS ? int(GetCamera(camera).m_Type) : 0;
    qlr::LogSeamF(0, "Strategy map: drawn from camera %u, %s", camera,
                  projection == qlr::PROJ_ORTHOGRAPHIC  ? "orthographic"
                  : projection == qlr::PROJ_PERSPECTIVE ? "perspective"
                                                        : "without a projection");
    return drawn;
}

} // namespace strategymap
