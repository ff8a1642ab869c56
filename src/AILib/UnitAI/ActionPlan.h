// The plan a unit action belongs to, as the action sees it: the AI object
// that carries the plan's actions out (the action's owner) and the counter
// its completion tickets are drawn from. The AI library's plan implements
// it; an action that no plan has taken has no owner.
#pragma once

class ChannelOwner;

class ActionPlan {
public:
    // The plan's AI object; null when it has none.
    virtual ChannelOwner* GetActionOwner() const = 0;
    // A fresh completion ticket, never negative.
    virtual int NewTicket() = 0;

protected:
    ~ActionPlan() = default;
};
