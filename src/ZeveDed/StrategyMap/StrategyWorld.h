// The world of the strategic map, apart from the action world in which the
// units move: it holds the map's entities (telemetry circles, paths, links,
// markers, the grid) and is drawn from the strategy camera. The world
// manager makes it for the class name "StrategyWorld" with its film grain
// and smart gamma; the session loads the strategic world file into it and
// then prepares it with Init.
#pragma once

#include <cstdint>

#include "ZeveDed/StrategyMap/MapFrameStats.h"
#include "ZeveDed/World/GameWorldBase.h"

namespace strategymap {

class StrategyWorld : public GameWorldBase {
public:
    static constexpr const char* ClassName = "StrategyWorld";

    StrategyWorld() = default;
    ~StrategyWorld() override;

    // After the load: a sky dome draws no fog, and no camera draws the sky;
    // a world light whose first two colours are black is replaced by the
    // default white light from straight above (told in the log). A world
    // without a world light stays unlit.
    void Init();

    // Draws the map from the camera. Every frame is counted on the
    // headless device; the first is told in the log (its buffers, draws,
    // primitives and time).
    bool Render(qlr::Pipeline* pipeline, qlr::uint camera) override;
    const MapFrameStats* GetFirstFrame() const { return m_framesDrawn ? &m_firstFrame : nullptr; }
    // The frames drawn and the draws the device recorded over them.
    unsigned GetFramesDrawn() const { return m_frames; }
    std::uint64_t GetDrawsRecorded() const { return m_draws; }

private:
    MapFrameStats m_firstFrame;
    bool m_framesDrawn = false;
    unsigned m_frames = 0;
    std::uint64_t m_draws = 0;
};

} // namespace strategymap
