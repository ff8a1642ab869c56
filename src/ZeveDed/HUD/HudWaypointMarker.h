// One of the HUD frame's four waypoint markers (custom, path, target,
// measuring): an image with a text beside it, shown while it is requested,
// active and enabled, and the state a save keeps of it: its name, world
// position, reserved word, target and six flags. A marker becomes active
// when it receives a target or a route; until the game gives it either, a
// marker is active only as a saved game restores it.
#pragma once

#include <cstdint>
#include <string>

#include "math/qlr_vector.h"

namespace qlr {
class ImageWidget;
class MultilineTextWidget;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class HudWaypointMarker {
public:
    static constexpr std::uint32_t IMAGE_FLAG = 0x100;

    // What a save keeps of a marker.
    struct State {
        std::string name;
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
        std::uint32_t reserved = 0;
        bool shown = false;
        bool requested = false;
        bool enabled = false;
        bool active = false;
        bool showText = false;
        bool mapMarkerShown = false;
        bool operator==(const State&) const = default;
    };

    // Colour white (the stored colour keeps the mask's bits), text shown.
    void Init();
    void SetImage(qlr::ImageWidget* image);
    void SetText(qlr::MultilineTextWidget* text);
    void SetEnabled(bool enabled) { m_state.enabled = enabled; }
    void SetColourMask(std::uint32_t mask) { m_colourMask = mask; }
    void SetColour(std::uint32_t colour);
    // Line 0 of the text ("#" keys are translated).
    void SetName(const std::string& name);
    // Shown = requested and active and enabled.
    void Show(bool requested);
    // Hidden and inactive at the world origin; the caller skips it while a
    // saved game loads.
    void Clear();
    // After a saved game: the name and visibility again, when active.
    void Rebind();

    bool IsActive() const { return m_state.active; }
    bool IsShown() const { return m_state.shown; }
    const State& GetState() const { return m_state; }
    std::uint32_t GetColour() const { return m_colour; }

    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads a record into the state given; false when it does not read (a
    // record that carries a map marker's state is not one this marker
    // reads).
    static bool Read(qlr::SerializeInputAdapter& in, State& state);
    // Takes a state read and applies it.
    void Restore(const State& state);

private:
    qlr::ImageWidget* m_image = nullptr;
    qlr::MultilineTextWidget* m_text = nullptr;
    State m_state;
    std::uint32_t m_colour = 0;
    std::uint32_t m_colourMask = 0xFFFFFFFFu;
};
