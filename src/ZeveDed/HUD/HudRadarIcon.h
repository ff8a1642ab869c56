// One icon of the HUD frame's round radar: an image widget that stands for
// an entity, with the visibility word the radar display writes (bit 0 the
// entity lies inside the radar range this frame, bit 1 the icon is in use;
// the widget shows exactly while bit 1 is set) and its growth, which rises
// to full size in a second while the entity is in range and falls to
// nothing over three seconds after it leaves.
#pragma once

#include <cstdint>
#include <string>

namespace qlr {
class Entity;
class ImageWidget;
} // namespace qlr

class HudMarkerHost;

class HudRadarIcon {
public:
    static constexpr std::uint32_t IN_RANGE = 0x1, IN_USE = 0x2;
    static constexpr float FULL_GROWTH = 3.0f, ICON_SIZE = 16.0f;

    // The widget belongs to the widget tree; null leaves the icon without
    // one (it still keeps its word and growth).
    explicit HudRadarIcon(qlr::ImageWidget* widget) : m_widget(widget) {}
    ~HudRadarIcon();
    HudRadarIcon(const HudRadarIcon&) = delete;
    HudRadarIcon& operator=(const HudRadarIcon&) = delete;

    // Stores the word and shows the widget exactly while IN_USE is set.
    void SetVisibility(std::uint32_t word);
    void Grow(float timeSlice);
    // The side colour of the entity's owner; white without one.
    void SetColourFromOwner(const qlr::Entity* entity, const HudMarkerHost* host);

    // Loads the image into the widget and keeps its name.
    void SetImage(const std::string& name);
    const std::string& GetImageName() const { return m_imageName; }

    std::uint32_t GetVisibility() const { return m_visibility; }
    qlr::Entity* GetEntity() const { return m_entity; }
    void SetEntity(qlr::Entity* entity) { m_entity = entity; }
    qlr::ImageWidget* GetWidget() const { return m_widget; }
    // The widget is already gone with its tree.
    void DropWidget() { m_widget = nullptr; }
    float GetGrowth() const { return m_growth; }
    float GetScale() const { return m_scale; }

private:
    std::uint32_t m_visibility = 0;
    qlr::Entity* m_entity = nullptr;
    qlr::ImageWidget* m_widget;
    std::string m_imageName;
    float m_growth = 0.0f;
    float m_scale = 0.0f;
};
