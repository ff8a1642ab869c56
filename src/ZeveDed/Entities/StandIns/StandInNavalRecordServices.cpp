#include "ZeveDed/Entities/StandIns/StandInNavalRecordServices.h"

#include <algorithm>

#include "ZeveDed/Entities/Records/MapObjectOwner.h"

namespace game {

StrategyMapObject* StandInNavalRecordServices::CreateMapObject(MapObjectOwner& owner, int type, int icon)
{
    if (StrategyMapObject* held = owner.GetMapObject())
        return held;
    auto made = std::make_unique<StandInStrategyMapObject>();
    made->Init(type == -1 ? owner.GetMapObjectType() : type, icon);
    StandInStrategyMapObject* object = made.get();
    m_objects.push_back(std::move(made));
    ++mapObjectsMade;
    owner.SetMapObject(object);
    return object;
}

void StandInNavalRecordServices::ReleaseMapObject(StrategyMapObject* object)
{
    std::erase_if(m_registrations, [object](const Registration& r) { return r.object == object; });
    const auto it = std::find_if(m_objects.begin(), m_objects.end(),
                                 [object](const auto& held) { return held.get() == object; });
    if (it == m_objects.end())
        return;
    m_objects.erase(it);
    ++mapObjectsReleased;
}

void StandInNavalRecordServices::RegisterMapObject(StrategyMapObject* object, UnitOwner* player)
{
    std::erase_if(m_registrations, [object](const Registration& r) { return r.object == object; });
    m_registrations.push_back({object, player});
}

void StandInNavalRecordServices::UnlistMapObject(StrategyMapObject* object)
{
    std::erase_if(m_registrations, [object](const Registration& r) { return r.object == object; });
    ++mapObjectsUnlisted;
}

} // namespace game
