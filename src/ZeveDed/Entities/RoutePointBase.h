// A point of an AI patrol route: its utility and the name of the next point.
// The first point of a route is a Route, the others RoutePoints; the two
// casts tell them apart.
#pragma once

#include <cstdint>
#include <string>

#include "AILib/AIRoutePoint.h"
#include "ZeveDed/Entities/WayPointBase.h"

namespace game {

class Route;
class RoutePoint;

class RoutePointBase : public WayPointBase, public AIRoutePoint {
public:
    RoutePointBase(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    using GameEntity::Serialize;
    // Next point (string), utility (u32), then the game entity's record.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    virtual Route* AsRoute() { return nullptr; }
    virtual RoutePoint* AsRoutePoint() { return nullptr; }

    int GetUtility() const { return m_utility; }
    const std::string& GetNextPoint() const { return m_nextPoint; }
    // The name as the entity file gave it; not saved.
    const std::string& GetNextPointAsRead() const { return m_nextPointAsRead; }

    // The point as the AI's set-up follows a route: the entity's name and
    // position, the next point and the utility.
    const char* GetRoutePointName() const override;
    qlr::Vector3 GetRoutePointPosition() const override { return IGetTranslation(); }
    const char* GetNextPointName() const override { return m_nextPoint.c_str(); }
    bool IsUtilityPoint() const override { return m_utility != 0; }

protected:
    void ReadRoutePointBaseKeys(const qlr::EntitySource* source);
    // Reads the record's own part and then the game entity's; false (the
    // stream marked bad) when the own part cannot be read.
    bool ReadRoutePointRecord(qlr::SerializeInputAdapter& in);

private:
    int m_utility = 0;
    std::string m_nextPoint;
    std::string m_nextPointAsRead;
};

} // namespace game
