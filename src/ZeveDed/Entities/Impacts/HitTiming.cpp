#include "ZeveDed/Entities/Impacts/HitTiming.h"

#include <chrono>

#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Impacts/AreaDamage.h"
#include "ZeveDed/Entities/Impacts/HitProcessing.h"
#include "core/qlr_logseam.h"

namespace game {

double HitTiming::TimeProcessHit(ImpactManager& impacts, const HitInfo& hit, unsigned hits)
{
    if (!hits)
        return 0.0;
    const unsigned candidates = AreaDamage::CountCandidates(hit);
    HitProcessing processing(impacts);
    const auto started = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < hits; ++i) {
        HitInfo copy = hit;
        processing.ProcessHit(copy);
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    const double perHit = took.count() / hits;
    qlr::LogSeamF(0, "ProcessHit: %.4f ms per hit over %u hits, %u area candidates", perHit, hits, candidates);
    return perHit;
}

} // namespace game
