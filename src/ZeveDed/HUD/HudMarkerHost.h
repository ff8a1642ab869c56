// What the HUD's entity markers ask of the game: the side an entity's owner
// stands on (none, the local player, the neutral first player, any other),
// whether the entity is a static one, its HUD point, the widgets and parent
// their images are made under, and the radar icon of an entity.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class IWidgetManager;
class Widget;
} // namespace qlr

class HudMarkerHost {
public:
    enum Side { SIDE_NONE, SIDE_LOCAL, SIDE_NEUTRAL, SIDE_OTHER };

    virtual ~HudMarkerHost() = default;
    virtual Side GetOwnerSide(const qlr::Entity* entity) const = 0;
    virtual bool IsStatic(const qlr::Entity* entity) const = 0;
    virtual qlr::Vector3 GetHudPoint(const qlr::Entity* entity) const = 0;
    // Null widgets: markers get no images.
    virtual qlr::IWidgetManager* GetWidgets() = 0;
    // The HUD frame's root the images go under; null: the workspace.
    virtual qlr::Widget* GetMarkerParent() = 0;
    // The entity's radar icon is added or removed.
    virtual void SetRadarIcon(qlr::Entity* entity, bool shown) = 0;
    virtual bool HasRadarIcon(const qlr::Entity* entity) const = 0;
};
