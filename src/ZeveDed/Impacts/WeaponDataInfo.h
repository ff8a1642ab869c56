// The weapon data of one Item row, in the units the weapon code uses:
// the shake row, the aim help of players and of the AI and the range in
// world units, the aim angle in degrees, the magazine, backup and low
// ammunition counts, the fire rate in cycles per second, the heating and
// cooling rates per second and the overheat length in seconds.
#pragma once

struct CShakeTemplate;
struct CWeaponDataTemplate;

class WeaponDataInfo {
public:
    WeaponDataInfo() = default;
    explicit WeaponDataInfo(const CWeaponDataTemplate& row);

    // Null for the dummy row.
    const CShakeTemplate* shake = nullptr;
    float playerAimHelp = 0.0f;
    float aiAimHelp = 0.0f;
    float aimAngle = 0.0f;
    int magazine = 0;
    int backup = 0;
    int lowAmmo = 0;
    float range = 0.0f;
    float fireRate = 0.0f;
    // 1 / WarmUp; 0 when WarmUp is not positive.
    float heatingRate = 0.0f;
    // -(1 / CoolDown); 0 when CoolDown is not positive.
    float coolingRate = 0.0f;
    float overheatLength = 0.0f;
    const CWeaponDataTemplate* row = nullptr;
};
