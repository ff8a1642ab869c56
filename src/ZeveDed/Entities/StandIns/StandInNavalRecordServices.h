// Stand-in: what the naval records ask of the strategy layer and the game
// until those land. It owns the map objects it makes (an owner's own is reused), and records the
// releases and the registrations with their players.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Records/NavalRecordServices.h"
#include "ZeveDed/Entities/StandIns/StandInStrategyMapObject.h"

namespace game {

class StandInNavalRecordServices : public NavalRecordServices {
public:
    struct Registration {
        const StrategyMapObject* object = nullptr;
        UnitOwner* player = nullptr;
    };

    StrategyMapObject* CreateMapObject(MapObjectOwner& owner, int type, int icon) override;
    void ReleaseMapObject(StrategyMapObject* object) override;
    void RegisterMapObject(StrategyMapObject* object, UnitOwner* player) override;
    void UnlistMapObject(StrategyMapObject* object) override;

    std::size_t GetLiveMapObjects() const { return m_objects.size(); }
    // The registrations of the map objects still alive, oldest first.
    const std::vector<Registration>& GetRegistrations() const { return m_registrations; }
    unsigned mapObjectsMade = 0;
    unsigned mapObjectsReleased = 0;
    unsigned mapObjectsUnlisted = 0;

private:
    std::vector<std::unique_ptr<StandInStrategyMapObject>> m_objects;
    std::vector<Registration> m_registrations;
};

} // namespace game
