// The time the hit processing takes: a hit processed a number of times (each
// on a copy, so every run starts alike), one line logged with the time per
// hit and the candidates its area damage looks at. For the run's report;
// the caller sets up the world and the hit.
#pragma once

class ImpactManager;

namespace game {

struct HitInfo;

class HitTiming {
public:
    // Milliseconds per hit (0 for no hits); logs
    // "ProcessHit: <ms> ms per hit over <n> hits, <c> area candidates".
    static double TimeProcessHit(ImpactManager& impacts, const HitInfo& hit, unsigned hits);
};

} // namespace game
