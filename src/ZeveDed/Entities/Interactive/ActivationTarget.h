// The activation state of an interactive entity (use by another entity over
// a time): the flag byte, the use angle and distances, the rate and the
// progress, and the activator, a tracking reference.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/TrackingLink.h"

namespace qlr {
class EntitySource;
class SerializeOutputAdapter;
class SerializeReadRun;
} // namespace qlr

namespace game {

class ActivationTarget {
public:
    static constexpr std::uint8_t Activating = 0x1;
    static constexpr std::uint8_t RequireActivator = 0x2;

    virtual ~ActivationTarget() { m_activator.Reset(); }

    virtual void OnActivationStart() {}
    virtual void OnActivationFinished() {}
    virtual void OnActivationBreak() {}
    virtual bool IsActivationInProgress() const { return (m_activationFlags & Activating) != 0; }

    // "useangle", "usedistance" (both distances) and "usetime" (the rate is
    // its inverse, 1 for a time of 0 or less).
    void ReadActivation(const qlr::EntitySource* source);
    // bool activating, f32 distance, f32 configured distance, f32 angle,
    // f32 rate, f32 progress, reference "INST" to the activator (the owner
    // names the entity the anchor sits in).
    void WriteActivation(qlr::SerializeOutputAdapter& out, const void* activator) const;
    // Reads the record whole and answers the activator's reference; false
    // (with the read-error flag) for a value that is not finite or a
    // progress outside 0..1, and the state then stays.
    bool ReadActivation(qlr::SerializeReadRun& in, void*& activator);

    std::uint8_t m_activationFlags = 0;
    float m_useAngle = 0.0f;
    float m_useDistance = 0.0f;
    float m_useDistanceBase = 0.0f;
    float m_useRate = 1.0f;
    float m_progress = 0.0f;
    TrackingLink m_activator;
};

} // namespace game
