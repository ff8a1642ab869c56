// A fight group whose hooks are the script's (script class "FightGroup"
// and the classes the AI script derives from it): "OnMemberAdded",
// "OnMemberRemoved" and "Process", each looked up by name on every call; a
// method the script lacks is not called.
#pragma once

#include "AILib/FightGroupBase.h"

class FightGroup : public FightGroupBase {
public:
    explicit FightGroup(const void* arg) : FightGroupBase(arg) {}

    void OnMemberAdded(Object* object) override;
    void OnMemberRemoved(Object* object) override;
    void Process() override;
};
