// A tactic whose hooks are the script's (script class "Tactic" and the
// classes the AI script derives from it): each calls the script method of
// its name on this instance, a method the script lacks is not called (the
// answer is then false, or 0). "GetRandomizedForce" is looked up by name on
// every call; every other method's index is kept from the first instance
// that asks.
#pragma once

#include "AILib/TacticBase.h"

class Tactic : public TacticBase {
public:
    explicit Tactic(const void* arg = nullptr) : TacticBase(arg) {}

    void OnAssignObject(ObjectHandlerBase* handler) override;
    void OnRemoveObject(ObjectHandlerBase* handler) override;
    void Update() override;
    bool Offer(qlr::Instance* argument) override;
    bool Needs(ObjectHandlerBase* handler) override;
    bool Validate() override;
    int GetRandomizedForce() override;
};
