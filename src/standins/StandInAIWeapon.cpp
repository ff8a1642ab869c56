#include "standins/StandInAIWeapon.h"

namespace gamestandins {

void StandInAIWeapon::SetAmmo(int kind, int magazineCapacity, int backupCapacity)
{
    ammoType = kind;
    magazine = magazineCapacity;
    backup = backupCapacity;
    remainingMagazine = 0;
    remainingBackup = 0;
}

void StandInAIWeapon::SetRanges(float minimum, float optimal, float maximum)
{
    minimumRange = minimum;
    optimalRange = optimal;
    maximumRange = maximum;
}

void StandInAIWeapon::Refill()
{
    remainingMagazine = magazine;
    remainingBackup = backup;
    ++refills;
}

void StandInAIWeapon::OnShot(float gameTime)
{
    --remainingMagazine;
    lastShotTime = gameTime;
    if (!autoFireEnabled)
        fireEnabled = false;
    ++shots;
}

} // namespace gamestandins
