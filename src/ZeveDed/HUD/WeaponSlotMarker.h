// One weapon slot of a status panel's row: an image whose alpha says
// whether the unit carries a weapon in that slot, whose second image marks
// the selected slot, and whose colour turns from its layout colour towards
// red as the weapon's level falls.
#pragma once

#include <cstdint>

namespace qlr {
class ImageWidget;
}

class WeaponSlotMarker {
public:
    static constexpr std::uint32_t PRESENT_ALPHA = 0xFF000000u;
    static constexpr std::uint32_t ABSENT_ALPHA = 0x1F000000u;
    static constexpr const char* SELECTED_IMAGE = "set:vh_hud image:CarrierTurretLocationActive";
    static constexpr const char* SELECTED_IMAGE_SET = "vh_hud";

    explicit WeaponSlotMarker(qlr::ImageWidget* image);

    // The alpha word, with the level forgotten so that the next level
    // redraws the colour.
    void SetPresent(bool present);
    void SetSelected(bool selected);
    void SetLevel(float level);

    qlr::ImageWidget* GetImage() const { return m_image; }
    float GetLevel() const { return m_level; }
    std::uint32_t GetAlphaWord() const { return m_alpha; }
    std::uint32_t GetBaseColour() const { return m_base; }

private:
    qlr::ImageWidget* m_image;
    float m_level = -1.0f;
    std::uint32_t m_base;
    std::uint32_t m_alpha = PRESENT_ALPHA;
};
