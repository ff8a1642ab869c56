// What an activator asks of the entity that uses it over a time (a unit on
// a repair, refuelling or re-arming pad): whether it already uses one, the
// progress its use starts from, the notices when the use starts and ends,
// the step of the progress (false: the step goes no further) and whether
// it has the long reach. The users implement it; an entity that does not
// starts from 0 and is told nothing.
#pragma once

namespace game {

class GameEntity;

class ActivationUser {
public:
    virtual ~ActivationUser() = default;

    virtual bool IsActivating() = 0;
    virtual float GetActivationProgress(GameEntity* activator) = 0;
    virtual void OnActivationStarted(GameEntity* activator) = 0;
    virtual void OnActivationEnded(GameEntity* activator) = 0;
    virtual bool OnActivationProgress(float progress) = 0;
    virtual bool HasLongReach() = 0;

    // The user face of an entity; null for any other entity.
    static ActivationUser* Of(GameEntity* entity);
};

} // namespace game
