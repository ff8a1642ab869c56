#include "ZeveDed/Impacts/WeaponDataInfo.h"

#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"

WeaponDataInfo::WeaponDataInfo(const CWeaponDataTemplate& data)
    : shake(data.ShakeRef && !IsDummyRecord(*data.ShakeRef) ? data.ShakeRef : nullptr),
      playerAimHelp(data.AimHelpPlayer * 32.0f), aiAimHelp(data.AimHelpAI * 32.0f), aimAngle(data.AimAngle),
      magazine(data.Ammo), backup(data.AmmoBox), lowAmmo(data.AmmoLow), range(data.Range * 32.0f),
      fireRate(data.FireRate), heatingRate(data.WarmUp > 0.0f ? 1.0f / data.WarmUp : 0.0f),
      coolingRate(data.CoolDown > 0.0f ? -(1.0f / data.CoolDown) : 0.0f), overheatLength(data.OverHeatLength),
      row(&data)
{
}
