// The construction stages of a building as a run steps them, frame by
// frame: each stage in the order it ran, with its frames and its seconds of
// strategic time, and whether each took its time. Preparing, raising and
// lowering the shield and finishing take 3, 2, 2 and 3 s of world time
// whatever the time warp; growing takes BuildSpeed minutes of strategic
// time, which the warp passes that many times faster than the world's.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/Buildings/Building.h"

namespace tiderun {

class BuildStages {
public:
    struct Stage {
        std::uint32_t state = 0;
        int frames = 0;
        double strategic = 0.0;
    };

    // One frame of the building in state, with the frame's strategic step.
    void Count(std::uint32_t state, double strategicStep)
    {
        if (m_stages.empty() || m_stages.back().state != state)
            m_stages.push_back({state, 0, 0.0});
        ++m_stages.back().frames;
        m_stages.back().strategic += strategicStep;
    }

    const std::vector<Stage>& Stages() const { return m_stages; }

    // The world seconds of a stage over frames of slice seconds.
    static double Seconds(const Stage& stage, float slice) { return stage.frames * double(slice); }

    // The five stages in their order, each within three frames of its time.
    bool Timed(float slice, float buildSpeed, float warp) const
    {
        const double worldSeconds[] = {3.0, 2.0, 0.0, 2.0, 3.0};
        if (m_stages.size() != 5)
            return false;
        for (std::size_t i = 0; i < m_stages.size(); ++i) {
            const Stage& stage = m_stages[i];
            if (stage.state != game::Building::Preparing + i)
                return false;
            const double real = Seconds(stage, slice);
            const double frame = double(slice);
            if (stage.state != game::Building::Growing) {
                if (std::fabs(real - worldSeconds[i]) > 3.0 * frame)
                    return false;
                continue;
            }
            const double strategic = double(buildSpeed) * 60.0;
            if (std::fabs(stage.strategic - strategic) > 3.0 * frame * warp ||
                std::fabs(real - strategic / warp) > 3.0 * frame)
                return false;
        }
        return true;
    }

private:
    std::vector<Stage> m_stages;
};

} // namespace tiderun
