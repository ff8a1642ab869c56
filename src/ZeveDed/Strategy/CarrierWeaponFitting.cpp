#include "ZeveDed/Strategy/CarrierWeaponFitting.h"

#include "ZeveDed/Core/ChosenService.h"

CarrierWeaponFitting& CarrierWeaponFitting::Get()
{
    return game::ChosenService<CarrierWeaponFitting>::Get();
}

void CarrierWeaponFitting::Choose(CarrierWeaponFitting* fitting)
{
    game::ChosenService<CarrierWeaponFitting>::Choose(fitting);
}
