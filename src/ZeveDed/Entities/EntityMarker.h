// What an entity keeps of its heads-up marker: the flags the radar writes of
// it each frame (sighted, radar icon shown, inside the own radar range,
// sighted before) and whether the marker's image is drawn. The heads-up
// display's marker implements it; the entity owns it.
#pragma once

#include <cstdint>

namespace game {

class EntityMarker {
public:
    static constexpr std::uint8_t SIGHTED = 0x01, RADAR_ICON = 0x02, IN_RANGE = 0x04, SIGHTED_BEFORE = 0x40;

    virtual ~EntityMarker() = default;
    virtual std::uint8_t GetFlags() const = 0;
    virtual void SetFlag(std::uint8_t flag, bool on) = 0;
    virtual bool IsImageShown() const = 0;
    // The entity's owner changed: the marker takes the new side's colour.
    virtual void OnOwnerChanged() = 0;
};

} // namespace game
