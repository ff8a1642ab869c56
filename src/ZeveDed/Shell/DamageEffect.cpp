#include "ZeveDed/Shell/DamageEffect.h"

#include <algorithm>

#include "datalib/DataTemplateStore.h"
#include "sound/qlr_xsoundset.h"

DamageEffect::DamageEffect(DamageEffects* effectOwner, std::int32_t effectIndex, const CDamageTemplate* damageRow,
                           qlr::XSoundset* set)
    : owner(effectOwner), index(effectIndex), soundSet(set), row(damageRow)
{
    if (!row)
        return;
    const CHitZoneTemplate* first = row->HitZoneByDamage.empty() ? nullptr : row->HitZoneByDamage.front();
    firstLinkedId = first ? first->ID : -1;
    fireFraction = FractionOfPercent(row->DmgFire);
    smokeFraction = FractionOfPercent(row->DmgSmoke);
}

DamageEffect::~DamageEffect()
{
    if (soundSet)
        soundSet->Release();
}

float DamageEffect::FractionOfPercent(float percent)
{
    if (!(percent > 0.0f))
        return 0.0f;
    return std::min(percent, 100.0f) * 0.01f;
}
