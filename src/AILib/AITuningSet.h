// The AI's interned navigation profiles: one stored record per profile
// under the interning order of AITuningRecord, so that agents of one kind
// share it. The set interns the default profile when it is made; stored
// records live as long as the set (they outlive every agent that holds one).
// Used on the main thread.
#pragma once

#include <cstddef>
#include <set>

#include "AILib/Pathfinding/AITuningRecord.h"

class AITuningSet {
public:
    AITuningSet();
    ~AITuningSet();
    AITuningSet(const AITuningSet&) = delete;
    AITuningSet& operator=(const AITuningSet&) = delete;

    // The stored record that compares equal to the profile; without one a
    // copy is stored and returned. Two profiles that differ only in the
    // arrival scale, the search value or flag bits 5 to 7 share the record
    // stored first. Null only when no copy could be made.
    const AITuningRecord* Intern(const AITuningRecord& profile);
    // The profile with all defaults, interned at construction.
    const AITuningRecord* GetDefault() const { return m_default; }
    std::size_t GetCount() const { return m_records.size(); }

private:
    struct Before {
        using is_transparent = void;
        bool operator()(const AITuningRecord* a, const AITuningRecord* b) const
        {
            return AITuningRecord::InternBefore(*a, *b);
        }
        bool operator()(const AITuningRecord* a, const AITuningRecord& b) const
        {
            return AITuningRecord::InternBefore(*a, b);
        }
        bool operator()(const AITuningRecord& a, const AITuningRecord* b) const
        {
            return AITuningRecord::InternBefore(a, *b);
        }
    };

    std::set<const AITuningRecord*, Before> m_records;
    const AITuningRecord* m_default = nullptr;
};
