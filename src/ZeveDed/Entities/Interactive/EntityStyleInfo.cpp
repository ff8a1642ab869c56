#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"

#include "ZeveDed/Shell/GameConstants.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

EntityStyleInfo::EntityStyleInfo(const CEntityStyleTemplate& style)
{
    const GameConstants& constants = GetGameConstants();
    maxHealthBase = style.BaseHP * constants.Get(BaseHPConstant, 1.0f);
    maxHealthPlayer = style.PlayerHP * constants.Get(PlayerHPConstant, 1.0f);
    baseFuel = style.BaseFuel;
    playerFuel = style.PlayerFuel;
    weight = style.Weight;
    telemetry = style.Telemetry;
    id = style.ID;
    controllable = style.Controllable;
    title = style.Title;
    row = &style;
    entity = style.EntityRef;
    exquisiteDef = style.ExquisiteDefRef;
    model = style.ModelRef;
    afterBurner = style.AfterBurnerRef;
}

} // namespace game
