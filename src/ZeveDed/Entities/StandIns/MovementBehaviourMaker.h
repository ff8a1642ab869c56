// How a unit's AI object gets its movement behaviours: the unit classes
// ask for the repair-seeking behaviour and the area behaviour when they
// make their AI object; the AI's side of the game makes them and the
// game's set-up chooses it. Without one no behaviour is attached.
#pragma once

#include <memory>

#include "ZeveDed/Entities/StandIns/AIBehaviour.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

class MovementBehaviourMaker {
public:
    virtual ~MovementBehaviourMaker() = default;

    static MovementBehaviourMaker* Get() { return Chosen(); }
    static void Choose(MovementBehaviourMaker* maker) { Chosen() = maker; }

    virtual std::unique_ptr<AIBehaviour> MakeRepairSeeking(EntityAI& ai) = 0;
    virtual std::unique_ptr<AIBehaviour> MakeArea(EntityAI& ai) = 0;

    // The behaviours a unit asks for, attached to its AI object, which gets
    // the follow and movement request components they steer with them. An
    // object that has its behaviours (a set-up run again) keeps them.
    static void Attach(EntityAI* ai, bool repairSeeking, bool area)
    {
        MovementBehaviourMaker* maker = Get();
        if (!ai || !maker || (!repairSeeking && !area) || ai->GetBehaviourCount() != 0)
            return;
        ai->m_hasFollow = true;
        ai->m_request.present = true;
        if (repairSeeking)
            ai->AttachBehaviour(maker->MakeRepairSeeking(*ai));
        if (area)
            ai->AttachBehaviour(maker->MakeArea(*ai));
    }

private:
    static MovementBehaviourMaker*& Chosen()
    {
        static MovementBehaviourMaker* chosen = nullptr;
        return chosen;
    }
};

} // namespace game
