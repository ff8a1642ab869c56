// How the sighted entity markers of a frame are drawn: the radar hands in
// each marker with a strength (its alpha); characters of one owner that
// crowd together on screen merge into group frames (at most eight), the
// player's lock candidate and locked target get their highlight frames and
// are never grouped, the player's own carrier units carry a slot badge, and
// each change of grouping glides for 0.3 s through transition frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ZeveDed/HUD/HudMarker.h"
#include "ZeveDed/HUD/MarkerTransition.h"
#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class Widget;
} // namespace qlr

class HudMarkerHost;
class HudRadarIcons;
class HudRadarServices;
class HudTargetMarker;
class HudView;

class HudMarkerOverlay {
public:
    static constexpr std::size_t GROUP_COUNT = 8, BADGE_COUNT = 8;
    static constexpr float NEIGHBOUR_GAP = 65.0f, HALF_SQUARE = 32.0f, SPLIT_STRENGTH = 0.9f;
    static constexpr std::uint32_t CANDIDATE_COLOUR = 0xFFFFAC09u, LOCK_COLOUR = 0xFFFFFFFFu,
                                   OUT_OF_REACH_COLOUR = 0xFFAFAFAFu, GROUP_OUT_OF_REACH_COLOUR = 0xFF4F4F4Fu;
    // The badges' size and their offsets for a Rizir and for other units.
    static constexpr float BADGE_SIZE = 12.0f, BADGE_RIZIR_X = 16.0f, BADGE_RIZIR_Y = -16.0f, BADGE_OTHER_X = 0.0f,
                           BADGE_OTHER_Y = -16.0f;

    struct Entry {
        float strength;
        HudTargetMarker* marker;
    };
    struct Group {
        HudMarker frame;
        std::vector<HudTargetMarker*> members;
        HudOverlayBox box;
        float strength = 0.0f;
        // The mean of the members' entity positions.
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
    };

    HudMarkerOverlay();
    ~HudMarkerOverlay();
    HudMarkerOverlay(const HudMarkerOverlay&) = delete;
    HudMarkerOverlay& operator=(const HudMarkerOverlay&) = delete;

    // What the overlay reads; any may be null (the overlay then lays out
    // nothing that needs it). The frames are the HUD frame's selection and
    // lock markers.
    void SetContext(const HudView* view, HudMarkerHost* host, const HudRadarServices* services)
    {
        m_view = view;
        m_host = host;
        m_services = services;
    }
    void SetFrames(HudTargetMarker* selection, HudTargetMarker* lock)
    {
        m_selection = selection;
        m_lock = lock;
    }
    void SetIcons(HudRadarIcons* icons) { m_icons = icons; }
    // Makes the group frames and the badges under the root.
    void MakeWidgets(qlr::Widget* root);
    // The widgets went with their tree.
    void ForgetWidgets();

    void AddEntry(float strength, HudTargetMarker* marker) { m_entries.push_back(Entry{strength, marker}); }
    void ClearEntries() { m_entries.clear(); }
    void Clear();
    void RemoveMarker(const HudTargetMarker* marker);
    void ForgetEntity(qlr::Entity* entity, HudTargetMarker* marker);
    void StepTransitions(float timeSlice);
    void Layout();

    void SetGrouping(bool on) { m_grouping = on; }
    bool IsGrouping() const { return m_grouping; }
    void SetLockAlpha(float alpha) { m_lockAlpha = alpha; }
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    const std::array<Group, GROUP_COUNT>& GetGroups() const { return m_groups; }
    std::size_t GetGroupCount() const;
    const std::vector<std::unique_ptr<MarkerTransition>>& GetTransitions() const { return m_transitions; }
    // The badge of carrier slot 1..8 and the number of the image it shows;
    // null and 0 outside 1..8.
    const HudMarker* GetBadge(int slot) const;
    int GetBadgeImage(int slot) const { return slot >= 1 && slot <= 8 ? slot + 1 : 0; }

    // For the transitions' step.
    const Group* FindGroupWith(const std::vector<HudTargetMarker*>& members) const;
    HudOverlayBox OwnBox(const HudTargetMarker& marker) const;
    float EyeDistance(const qlr::Vector3& position) const;
    void PlaceBox(HudMarker& frame, const HudOverlayBox& box, float depth) const;
    qlr::Vector3 GetEntityPosition(const HudTargetMarker& marker) const;

private:
    // The marker leaves every transition; a transition left empty is hidden
    // and goes.
    void ForgetInTransitions(const HudTargetMarker* marker);
    struct LastBox {
        HudTargetMarker* marker;
        HudOverlayBox box;
    };
    bool Groupable(const Entry& entry, const qlr::Entity* candidate, const qlr::Entity* locked) const;
    void BuildGroups(const qlr::Entity* candidate, const qlr::Entity* locked);
    void AddTransition(const HudOverlayBox& from, const HudOverlayBox& to, float strength, std::uint32_t colour,
                       std::vector<HudTargetMarker*> members);
    void LayoutSingle(const Entry& entry, const qlr::Entity* candidate, const qlr::Entity* lockTarget,
                      bool lockComplete);
    void Recolour();
    const HudOverlayBox* FindLastBox(const HudTargetMarker* marker) const;
    std::uint32_t SideColourOf(const qlr::Entity* entity) const;
    bool IsLocalOrInReach(const qlr::Entity* entity) const;
    int OwnerOf(const qlr::Entity* entity) const;
    qlr::Widget* MakeFrameWidget() const;

    const HudView* m_view = nullptr;
    HudMarkerHost* m_host = nullptr;
    const HudRadarServices* m_services = nullptr;
    HudRadarIcons* m_icons = nullptr;
    HudTargetMarker* m_selection = nullptr;
    HudTargetMarker* m_lock = nullptr;
    qlr::Widget* m_root = nullptr;
    bool m_grouping = true;
    float m_lockAlpha = 1.0f;
    bool m_warnedGroups = false;

    std::vector<Entry> m_entries;
    std::array<Group, GROUP_COUNT> m_groups;
    std::vector<std::unique_ptr<MarkerTransition>> m_transitions;
    std::array<HudMarker, BADGE_COUNT> m_badges;
    // Work lists kept between frames.
    std::vector<LastBox> m_lastBoxes;
    std::vector<std::vector<std::size_t>> m_neighbours;
    std::vector<std::size_t> m_stack, m_component;
    std::vector<char> m_inTable, m_absorbed;
    std::vector<std::size_t> m_groupable;
    std::vector<int> m_owners;
    std::vector<HudOverlayBox> m_distinct;
};
