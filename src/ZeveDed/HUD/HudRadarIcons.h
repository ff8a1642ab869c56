// The pool of radar icons of the HUD frame: 256 image widgets made once,
// handed out to entities as their markers come onto the radar and given
// back as they leave it. The radar display places and colours the active
// ones each frame around the centre of the radar's rectangle.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ZeveDed/HUD/HudRadarIcon.h"
#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class ImageWidget;
class IWidgetManager;
class Widget;
} // namespace qlr

class HudMarkerHost;
class HudRadarServices;

class HudRadarIcons {
public:
    static constexpr std::size_t POOL_SIZE = 256;
    static constexpr int SORT_ABOVE_GROUND = 512;
    static constexpr const char* DEFAULT_IMAGE = "set:vhgui_quellar image:HudRadarUnit";

    HudRadarIcons();
    virtual ~HudRadarIcons();
    HudRadarIcons(const HudRadarIcons&) = delete;
    HudRadarIcons& operator=(const HudRadarIcons&) = delete;

    // Makes the pool's icons under the root, sorted above the radar ground.
    virtual void Init(qlr::IWidgetManager* widgets, qlr::Widget* root, qlr::ImageWidget* radarGround);
    // Deletes every icon and its widget.
    virtual void Release();
    // The icons' widgets went with their tree: the icons are deleted
    // without touching them.
    void ForgetWidgets();
    virtual void Show(bool) {}
    // The services the icons' images and colours come from.
    void SetServices(const HudRadarServices* services, const HudMarkerHost* host)
    {
        m_services = services;
        m_host = host;
    }

    // Hands out an icon for the entity; answers the number of active
    // icons. Without a free icon the entity gets none, with one warning
    // while the pool stays full.
    std::size_t Add(qlr::Entity* entity);
    void Remove(HudRadarIcon* icon);
    // The active icon of the entity, or null.
    HudRadarIcon* Find(const qlr::Entity* entity) const;

    // The radar's rectangle: centre = position + size / 2, half extents =
    // size / 2.
    void SetGeometry(const qlr::Vector2& position, const qlr::Vector2& size);
    const qlr::Vector2& GetCentre() const { return m_centre; }
    const qlr::Vector2& GetHalfExtents() const { return m_halfExtents; }
    float GetReferenceSize() const { return m_referenceSize; }
    const std::vector<HudRadarIcon*>& GetActive() const { return m_active; }
    std::size_t GetFreeCount() const { return m_free.size(); }

private:
    void ChooseImage(HudRadarIcon& icon, const qlr::Entity* entity) const;

    const HudRadarServices* m_services = nullptr;
    const HudMarkerHost* m_host = nullptr;
    qlr::ImageWidget* m_radarGround = nullptr;
    qlr::Vector2 m_centre{640.0f, 360.0f};
    qlr::Vector2 m_halfExtents{128.0f, 128.0f};
    float m_referenceSize = 0.0f;
    // Every icon of the pool is owned here; the two lists name them.
    std::vector<std::unique_ptr<HudRadarIcon>> m_pool;
    std::vector<HudRadarIcon*> m_free;
    std::vector<HudRadarIcon*> m_active;
    bool m_warnedFull = false;
};
