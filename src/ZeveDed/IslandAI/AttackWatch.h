// The watch a guard or strike-back tactic keeps over named entities: on
// its first check the names that find an interactive entity with a living
// AI object are taken (names are not resolved again later), and every
// check calls the script tactic's "OnGuardedObjectAttacked" with the AI
// object of each watched entity that was attacked within the last
// AttackWindow milliseconds, for as long as it keeps being attacked. An
// entity is held by a tracking reference: one that goes, or whose AI
// object goes, is passed over. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/ScriptedList.h"
#include "ZeveDed/Entities/TrackingLink.h"

namespace qlr {
class BaseWorld;
class Instance;
} // namespace qlr

namespace game {

class InteractiveEntity;

class AttackWatch {
public:
    static constexpr float AttackWindow = 1000.0f;

    // The names (';'-separated); the watch is unresolved again and holds
    // nothing.
    void SetNames(const char* text);
    const ScriptedList& GetNames() const { return m_names; }
    bool HasNames() const { return !m_names.GetText().empty(); }
    // Resolves the names in the world on the first check, then reports.
    void Check(qlr::BaseWorld* world, qlr::Instance* tactic);
    bool IsResolved() const { return m_resolved; }
    // The entities watched, those that still exist.
    std::vector<InteractiveEntity*> GetWatched() const;

private:
    void Resolve(qlr::BaseWorld* world);

    ScriptedList m_names;
    std::vector<std::unique_ptr<TrackingRef<InteractiveEntity>>> m_watched;
    bool m_resolved = false;
};

} // namespace game
