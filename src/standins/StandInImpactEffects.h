// Stand-in: the effect entities' operations that the impact effects drive,
// recorded by the entity's serial (the hit effect, distortion and particle
// classes of the game world keep no particles of their own yet). Each call
// appends a line to the log; the last particle set on each entity is kept.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Impacts/ImpactEffects.h"

namespace gamestandins {

class StandInImpactEffects : public ImpactEffects {
public:
    // What is known of one effect entity.
    struct Effect {
        int particle = -1;
        bool playing = false;
        bool repeat = true;
        qlr::Matrix43 placement = qlr::Matrix43(true);
        unsigned resets = 0;
        unsigned winds = 0;
        unsigned starts = 0;
        qlr::Vector3 started = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };

    void ResetHitEffect(qlr::Entity* effect) override;
    void SetParticle(qlr::Entity* effect, const qlr::Matrix43& placement, int particleId, bool play) override;
    void SetRepeat(qlr::Entity* effect, bool repeat) override;
    void AddWind(qlr::Entity* effect, float range, float strength, float milliseconds) override;
    void SetUpDistortion(qlr::Entity* distortion, float maxTime, float maxSize, float maxRefraction,
                         const char* sprite) override;
    void StartDistortion(qlr::Entity* distortion, const qlr::Vector3& position) override;

    // "reset", "particle <id>", "repeat <0|1>", "wind <range> <strength>
    // <ms>", "distort <time> <size> <refraction> <sprite>", "start".
    std::vector<std::string> log;
    // By entity serial.
    std::map<unsigned, Effect> effects;
};

} // namespace gamestandins
