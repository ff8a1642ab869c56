// One way in which a unit notices other AI objects: a search around it, a
// query for a type, the firing arc of a weapon group. A sensor may filter
// the candidates of another (its source). What it reports goes into its
// table's candidates unless it does not feed the targeting.
#pragma once

#include <cstdint>
#include <vector>

#include "math/qlr_vector.h"

class Object;

namespace tideai {

class AISensor {
public:
    explicit AISensor(Object* owner) : m_owner(owner) {}
    virtual ~AISensor() = default;
    AISensor(const AISensor&) = delete;
    AISensor& operator=(const AISensor&) = delete;

    // Appends the objects noticed; true when the sensor ran.
    virtual bool Collect(std::vector<Object*>& objects) = 0;
    virtual float GetRange() const { return 0.0f; }
    virtual bool Covers(const qlr::Vector3&) const { return false; }
    // The hit zone to aim at on the target: its default one here; `zones`
    // untouched.
    virtual int GetTargetZones(const Object* target, std::vector<int>& zones) const;

    Object* GetOwner() const { return m_owner; }
    AISensor* GetSource() const { return m_source; }
    void SetSource(AISensor* source) { m_source = source; }
    // What the last Collect reported (the objects not held).
    const std::vector<Object*>& GetCandidates() const { return m_candidates; }
    bool FeedsTargeting() const { return m_feedsTargeting != 0; }
    void SetFeedsTargeting(bool on) { m_feedsTargeting = on ? 1 : 0; }
    bool TestsAll() const { return m_testAll != 0; }
    void SetTestAll(bool on) { m_testAll = on ? 1 : 0; }

protected:
    std::vector<Object*>& Candidates() { return m_candidates; }

private:
    Object* m_owner;
    AISensor* m_source = nullptr;
    std::vector<Object*> m_candidates;
    std::uint8_t m_feedsTargeting = 1;
    std::uint8_t m_testAll = 1;
};

} // namespace tideai
