// The wind a hovering Rizir blows into the world: a radial push downwards
// from its position whose strength and reach grow with the engine load (full
// from half load on), pulsing once every two seconds of world time. The
// world keeps only a pointer: the emitter is registered while its unit is
// out in the world and taken back on every way out (deletion, wreck, dock).
#pragma once

#include "world/qlr_wind.h"

namespace qlr {
class BaseWorld;
}

namespace game {

class Aircraft;

class RizirDownwash : public qlr::WindEmitter {
public:
    static constexpr float Strength = 704.0f;
    static constexpr float Radius = 960.0f;
    static constexpr float MinLoad = 0.001f;

    explicit RizirDownwash(Aircraft* unit) : m_unit(unit) {}
    ~RizirDownwash() override { Unregister(); }
    RizirDownwash(const RizirDownwash&) = delete;
    RizirDownwash& operator=(const RizirDownwash&) = delete;

    // The description for an engine load at a world time (milliseconds);
    // false when nothing blows.
    static bool Describe(float load, const qlr::Vector3& centre, double timeMs, qlr::WindEmitterDesc& desc);
    bool GetEmitterDesc(qlr::WindEmitterDesc* desc) override;

    // With the world (once); the world it is registered with, if any.
    void Register(qlr::BaseWorld* world);
    void Unregister();
    qlr::BaseWorld* GetWorld() const { return m_world; }

private:
    Aircraft* m_unit;
    qlr::BaseWorld* m_world = nullptr;
};

} // namespace game
