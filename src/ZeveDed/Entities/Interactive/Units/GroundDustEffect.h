// The dust (or water spray) under a hovering unit: the unit's dust row with
// its angles and offset, the particle that runs while the unit is near a
// surface, and what the last ground trace found (its fraction, surface word
// and the point where the particle stands).
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

struct CEntityDustTemplate;

namespace game {

class GameEntity;

class GroundDustEffect {
public:
    explicit GroundDustEffect(const CEntityDustTemplate* entry) : m_entry(entry) {}
    ~GroundDustEffect();
    GroundDustEffect(const GroundDustEffect&) = delete;
    GroundDustEffect& operator=(const GroundDustEffect&) = delete;

    // Only with a row and no particle running: the particle (-1: the row's
    // own) at the row's offset from the entity, turned by the row's angles.
    void Start(GameEntity* entity, int particle);
    // A running particle is deleted at once when now, else left to die out.
    void Stop(bool now);
    // A running particle moves to the hit position.
    void Update();

    const CEntityDustTemplate* GetEntry() const { return m_entry; }
    // The row's offset and angles (elevation, heading, roll).
    qlr::Vector3 GetOffset() const;
    qlr::Vector3 GetAngles() const;
    bool IsRunning() const { return m_particle != 0; }

    float fraction = 1.0f;
    std::uint32_t surface = 0;
    qlr::Vector3 hitPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);

private:
    const CEntityDustTemplate* m_entry;
    std::uint32_t m_particle = 0;
};

} // namespace game
