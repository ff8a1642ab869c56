#include "ZeveDed/Strategy/StandIns/StandInCarrierWeaponFitting.h"

void StandInCarrierWeaponFitting::FitWeaponItem(qlr::Entity* carrier, int item)
{
    if (!carrier)
        return;
    m_fitted.push_back(item);
}
