// One of the HUD frame's four waypoint markers (custom, path, target,
// measuring): a screen marker with a two-line label beside it (what the
// point is, its distance in metres), shown while it is requested, active
// and enabled. A marker becomes active when it receives a target, an order
// or a route; Clear makes it inactive again. A save keeps its name, world
// position, reserved word, target and six flags.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ZeveDed/HUD/HudMarker.h"
#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class ImageWidget;
class MultilineTextWidget;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class HudView;
class HudWaypointServices;

class HudWaypointMarker {
public:
    static constexpr std::uint32_t DEFAULT_COLOUR_MASK = 0x00FFFFFFu;
    // The label's flag while it shows a distance.
    static constexpr std::uint32_t TEXT_FLAG = 0x40000;
    // The order kinds with a label of their own.
    enum OrderKind { ORDER_MOVE_TO = 1, ORDER_ATTACK = 2, ORDER_DOCK = 3, ORDER_ASSIST = 5 };

    // What the marker shows of a unit's current task: its kind, the point
    // it goes for (zero: none) and where the unit's AI object is.
    struct Order {
        int kind = 0;
        qlr::Vector3 target{0.0f, 0.0f, 0.0f};
        qlr::Vector3 agentPosition{0.0f, 0.0f, 0.0f};
    };

    // What a save keeps of a marker.
    struct State {
        std::string name;
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
        std::uint32_t reserved = 0;
        bool shown = false;
        bool requested = false;
        bool enabled = false;
        bool active = false;
        bool showText = true;
        bool mapMarkerShown = false;
        bool operator==(const State&) const = default;
    };

    HudWaypointMarker() { m_marker.SetFlags(HudMarker::LAYOUT_IMAGE, true); }

    // The camera and the game the marker projects through and asks; either
    // may be null (then nothing is projected).
    void SetContext(const HudView* view, HudWaypointServices* services)
    {
        m_view = view;
        m_services = services;
    }

    // Colour white (the stored colour keeps the mask's bits).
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
    // The marker points at the entity (none: the target is dropped).
    void SetTarget(qlr::Entity* target);
    // The marker shows the unit's current task, or hides without one.
    void SetOrder(const Order* order);
    // The path being drawn: its first point where the unit is, the second
    // the point the marker shows; null for none.
    void SetRoute(std::span<const qlr::Vector2> route) { Refresh(&route); }
    // Each frame: the marker follows its target, or the route given.
    void Refresh(const std::span<const qlr::Vector2>* route = nullptr);
    // Hidden and inactive at the world origin; while a saved game loads
    // the marker stays as it was loaded.
    void Clear();
    void OnEntityDeleted(const qlr::Entity* entity);
    // After a saved game: the name, the target and visibility again, when
    // active.
    void Rebind();

    bool IsActive() const { return m_state.active; }
    bool IsShown() const { return m_state.shown; }
    const State& GetState() const { return m_state; }
    std::uint32_t GetColour() const { return m_colour; }
    qlr::Entity* GetTarget() const { return m_target; }
    const HudMarker& GetMarker() const { return m_marker; }
    HudMarker& GetMarker() { return m_marker; }
    // The distance the label's second line shows, and the key of its first
    // line while it shows an order or a route (empty otherwise).
    int GetDistance() const { return m_distance; }
    const std::string& GetLabel() const { return m_label; }

    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads a record into the state given; false when it does not read (a
    // record that carries a map marker's state is not one this marker
    // reads).
    static bool Read(qlr::SerializeInputAdapter& in, State& state);
    // Takes a state read and applies it.
    void Restore(const State& state);

private:
    void ApplyFadeColour();
    void Hide();
    void ShowDistance(const char* line0, float distance, bool showText);

    const HudView* m_view = nullptr;
    HudWaypointServices* m_services = nullptr;
    HudMarker m_marker;
    qlr::MultilineTextWidget* m_text = nullptr;
    qlr::Entity* m_target = nullptr;
    State m_state;
    std::uint32_t m_colour = 0;
    std::uint32_t m_colourMask = DEFAULT_COLOUR_MASK;
    int m_distance = 0;
    std::string m_label;
};
