// An AI object as the AI's weapon records are made for: it lists the
// records made for it, counts the references they hold and has a reaction
// delay; going first, it tells the records it still lists.
#pragma once

#include <algorithm>
#include <vector>

#include "AILib/AIWeapon.h"
#include "AILib/AIWeaponOwner.h"
#include "script/qlr_instance.h"

class FakeAIWeaponOwner : public qlr::Instance, public AIWeaponOwner {
public:
    ~FakeAIWeaponOwner() override
    {
        for (AIWeapon* weapon : weapons)
            weapon->OnOwnerGone();
    }
    void AddWeapon(AIWeapon* weapon) override { weapons.push_back(weapon); }
    void RemoveWeapon(AIWeapon* weapon) override
    {
        weapons.erase(std::remove(weapons.begin(), weapons.end(), weapon), weapons.end());
    }
    void AddWeaponReference() override { ++references; }
    void ReleaseWeaponReference() override { --references; }
    float GetReactionDelay() const override { return reactionDelay; }
    qlr::Instance* GetScriptObject() override { return this; }

    std::vector<AIWeapon*> weapons;
    int references = 0;
    float reactionDelay = 0.0f;
    int mark = 0; // what a test tells two owners apart by
};
