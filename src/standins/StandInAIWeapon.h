// Stand-in: the AI library's record of one weapon, as far as the weapon
// feeds it (the AI's weapon list and its script class are not built yet).
// It keeps what it was given: cadence and type, ammunition, ranges, the
// spread, and whether it left its owner's list; a shot it is told of takes
// a round from the magazine, sets its last shot time and is counted; its
// reaction delay is set by whoever drives it (tests, for now).
#pragma once

#include "AILib/AIWeapon.h"

namespace gamestandins {

class StandInAIWeapon : public AIWeapon {
public:
    StandInAIWeapon(float cadence, int type) : cadence(cadence), type(type) {}

    void SetWeaponInterface(AIWeaponInterface* weapon) override { weaponInterface = weapon; }
    void SetWeaponMatrix(const qlr::Matrix43* matrix) override { weaponMatrix = matrix; }
    void SetAmmo(int type, int magazine, int backup) override;
    void SetRanges(float minimum, float optimal, float maximum) override;
    void Refill() override;
    float GetLastShotTime() const override { return lastShotTime; }
    bool IsFireEnabled() const override { return fireEnabled; }
    bool IsAutoFireEnabled() const override { return autoFireEnabled; }
    void SetSpread(float value) override { spread = value; }
    float GetSpread() const override { return spread; }
    float GetReactionDelay() const override { return reactionDelay; }
    void RemoveFromOwner() override { ++removals; }
    void OnShot(float gameTime) override;
    void SetRemainingMagazine(int rounds) override { remainingMagazine = rounds; }
    int GetRemainingMagazine() const override { return remainingMagazine; }

    float cadence;
    int type;
    AIWeaponInterface* weaponInterface = nullptr;
    const qlr::Matrix43* weaponMatrix = nullptr;
    int ammoType = 0;
    int magazine = 0;
    int backup = 0;
    int remainingMagazine = 0;
    int remainingBackup = 0;
    float minimumRange = 0.0f;
    float optimalRange = 0.0f;
    float maximumRange = 0.0f;
    float lastShotTime = 0.0f;
    // A new record fires, automatically.
    bool fireEnabled = true;
    bool autoFireEnabled = true;
    float spread = 0.0f;
    float reactionDelay = 0.0f;
    unsigned refills = 0;
    unsigned removals = 0;
    unsigned shots = 0;
};

} // namespace gamestandins
