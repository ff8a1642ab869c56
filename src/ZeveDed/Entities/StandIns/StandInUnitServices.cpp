#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"

#include <cmath>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Shell/UIManager.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"

namespace game {

void StandInUnitServices::ShowHUDMessage(int id)
{
    hudMessages.push_back(id);
    if (UIManager* ui = GetUIManager())
        ui->SelectHudPanel(id);
}


void StandInUnitServices::ShowHUDItem(int weaponId)
{
    if (UIManager* ui = GetUIManager())
        ui->ShowHudItem(weaponId);
}

void StandInUnitServices::SetHUDUnit(GameEntity* unit)
{
    hudUnit = unit;
    if (UIManager* ui = GetUIManager())
        ui->SetHudUnit(unit);
}

void StandInUnitServices::MakeDestructionEffect(GameEntity* unit, bool deathSounds, bool ragdoll)
{
    std::string note = ragdoll ? "death" : "perish";
    if (deathSounds)
        note += "+sounds";
    (void)unit;
    destructions.push_back(note);
}

void StandInUnitServices::TakeShakes(const std::vector<ShakeEntry*>& shakes, bool playerControlled)
{
    ++shakeHandovers;
    lastShakeControlled = playerControlled;
    const qlr::BaseWorld* world = qlr::BaseWorld::Current();
    const float slice = world ? float(world->GetTimeSlice()) : 0.0f;
    const float step = std::isfinite(slice) && slice > 0.0f ? slice : 0.0f;
    for (ShakeEntry* entry : shakes) {
        entry->elapsed += step;
        if (entry->elapsed >= entry->time)
            entry->active = false;
    }
}

bool StandInUnitServices::GetFirstEffectSetting(const qlr::VObject* object, BoneEffectSetting& setting)
{
    const auto found = object ? effectSettings.find(object->GetHandleSerial()) : effectSettings.end();
    if (found == effectSettings.end())
        return false;
    setting = found->second;
    return true;
}

bool StandInUnitServices::FindEffectSetting(std::uint32_t key, std::uint32_t index, BoneEffectSetting& setting)
{
    for (const auto& [object, known] : effectSettings)
        if (known.particle.listId == key && known.particle.id == index) {
            setting = known;
            return true;
        }
    return false;
}

} // namespace game
