// A piece of a unit's work run later from the game's deferred-call queue
// (orders, collision hits): the queue holds it under the unit, so the
// unit's deletion withdraws it unrun. It may keep a tracking reference to
// another entity that it frees with itself.
#pragma once

#include <functional>
#include <memory>

#include "ZeveDed/Entities/TrackingLink.h"
#include "core/qlr_callqueue.h"

namespace game {

class InteractiveEntity;
class Unit;

class UnitCall : public qlr::ActionBase {
public:
    UnitCall(const char* what, Unit* unit, std::function<void(Unit&)> work,
             TrackingRef<InteractiveEntity>* kept = nullptr)
        : m_what(what), m_unit(unit), m_work(std::move(work)), m_kept(kept)
    {
    }
    void Call() override { m_work(*m_unit); }
    const char* What() const { return m_what; }

private:
    const char* m_what;
    Unit* m_unit;
    std::function<void(Unit&)> m_work;
    std::unique_ptr<TrackingRef<InteractiveEntity>> m_kept;
};

} // namespace game
