// Who sees whom among the AI objects: one relation record per ordered pair
// (observer, target), made on first use and kept until either object
// leaves the AI. Records are filed by the objects' serials.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "AILib/AIRelation.h"

class Object;

namespace tideai {

class RelationTable {
public:
    // Visibility of at least this counts as seen.
    static constexpr float kSeen = 0.05f;

    RelationTable() = default;
    RelationTable(const RelationTable&) = delete;
    RelationTable& operator=(const RelationTable&) = delete;

    // The pair's record, made when the pair has none.
    AIRelation& GetRecord(const Object* observer, const Object* target);
    // 0 when either is null; 1 for an object and itself; 0 when either is
    // not alive; otherwise the record's value, after its throttle fired.
    float GetVisibility(Object* observer, Object* target);
    // False when either is null or static; true for an object and itself;
    // false when the observer is not alive, or the target is not and dead
    // targets are not allowed; otherwise whether the record's value (its
    // throttle fired) counts as seen.
    bool CanSee(Object* observer, Object* target, bool allowDeadTarget);
    // Every record the object holds and every one held about it goes.
    void ForgetObject(const Object* object);

    // The pair's record; null when the pair has none.
    const AIRelation* FindRecord(const Object* observer, const Object* target) const;

private:
    float Refresh(Object* observer, Object* target);

    std::map<std::uint32_t, std::map<std::uint32_t, std::unique_ptr<AIRelation>>> m_records;
};

} // namespace tideai
