// What the unit actions ask of the game unit an AI object stands for,
// beyond its entity's place: the aircraft's automatic choice of its flight
// level, whether the human player owns it, the game's notice that it is
// ready, the notice that its movement order is complete, and the game's
// deferred-call queue. The
// game's unit implements it beside its AIEntityFace; an action reaches it
// by asking the AI object's entity for it.
#pragma once

namespace qlr {
class CallQueue;
}

namespace tideai {

class AIUnitFace {
public:
    virtual ~AIUnitFace() = default;

    // An aircraft's flight controller chooses its altitude itself while
    // on; other units pass it over.
    virtual void AutoAdjustFlightLevel(bool on) = 0;
    // The unit's owning player is the human player.
    virtual bool IsHumanOwned() const = 0;
    // The game's notice that the unit is ready for its player.
    virtual void NotifyUnitReady() = 0;
    // The unit's movement order is complete.
    virtual void OnMovementComplete() = 0;
    // The game's deferred-call queue; null when there is none.
    virtual qlr::CallQueue* GetDeferredCalls() const = 0;
    // The key of the unit's calls on that queue: the unit withdraws them
    // when it goes.
    virtual void* GetDeferredKey() = 0;
};

} // namespace tideai
