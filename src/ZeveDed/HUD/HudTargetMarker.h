// The entity marker of a unit: a target frame image by the unit's kind
// (ground or air) in its owner's side colour, for Roridu, Rizir, characters
// and turrets; other entities (buildings) get no image and never enter the
// overlay, though they may still carry a radar icon. The HUD frame keeps
// two more, without an entity of their own, that follow the player's
// lock-on target and selected unit.
#pragma once

#include <cstdint>
#include <string>

#include "ZeveDed/HUD/HudEntityMarker.h"
#include "ZeveDed/HUD/HudMarkerHost.h"

namespace qlr {
class Entity;
class ImageWidget;
} // namespace qlr

class HudView;

class HudTargetMarker : public HudEntityMarker {
public:
    // Once sighted the entity stays sighted, its first sighting announced.
    static constexpr std::uint8_t STAYS_SIGHTED = 0x01;
    static constexpr std::uint32_t LOCAL_COLOUR = 0xFFA1E8F5u, NEUTRAL_COLOUR = 0xFF808080u,
                                   ENEMY_COLOUR = 0xFFFF3333u, NO_OWNER_COLOUR = 0xFFFFFFFFu;

    // Without an entity (the frame's lock and selection markers) no image
    // is made until one is followed. The host may be null (no game).
    HudTargetMarker(qlr::Entity* entity, HudMarkerHost* host);
    ~HudTargetMarker() override;
    HudTargetMarker(const HudTargetMarker&) = delete;
    HudTargetMarker& operator=(const HudTargetMarker&) = delete;

    static std::uint32_t SideColour(HudMarkerHost::Side side);

    void SetOnRadar(bool shown) override;
    void SetSighted(bool sighted);
    // Places the marker at its entity's HUD point for the overlay.
    void Project(const HudView& view);
    // The entity's owner changed: the image, and with a radar icon shown
    // the icon too, take the new side's colour.
    void OnOwnerChanged() override;
    // The frame's lock-on or selection marker follows this marker's entity,
    // or drops it (stopping the lock pulse).
    void ShowLock(bool shown);
    void ShowSelection(bool shown);
    // The frame markers' own operations.
    void FollowLock(qlr::Entity* entity);
    void FollowSelection(qlr::Entity* entity);

    // The image is forgotten (its widget tree is going away).
    void DropImage()
    {
        m_marker.SetWidget(nullptr);
        m_imageName.clear();
    }
    // The frame's markers take the game's host once it is there.
    void SetHost(HudMarkerHost* host) { m_host = host; }
    qlr::Entity* GetEntity() const { return m_entity; }
    std::uint8_t GetOptions() const { return m_options; }
    qlr::ImageWidget* GetImage() const;
    // The image last loaded; empty without one.
    const std::string& GetImageName() const { return m_imageName; }
    // How many images the marker has made (one at most).
    int GetImagesMade() const { return m_imagesMade; }

private:
    qlr::ImageWidget* MakeImage();
    void LoadImage(const char* name);
    void ColourBy(const qlr::Entity* entity);
    void Follow(qlr::Entity* entity, bool selection);

    HudMarkerHost* m_host;
    std::uint8_t m_options = 0;
    qlr::Entity* m_entity = nullptr;
    std::string m_imageName;
    int m_imagesMade = 0;
};
