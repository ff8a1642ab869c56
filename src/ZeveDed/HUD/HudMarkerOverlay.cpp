#include "ZeveDed/HUD/HudMarkerOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ZeveDed/GUI/HUDGroupWidget.h"
#include "ZeveDed/HUD/HudMarkerHost.h"
#include "ZeveDed/HUD/HudRadarIcons.h"
#include "ZeveDed/HUD/HudRadarServices.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "ZeveDed/HUD/HudView.h"
#include "shell/qlr_log.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

namespace {

constexpr float OVERLAY_OWN_BOX = 64.0f;

HudOverlayBox OverlayUnion(const HudOverlayBox& a, const HudOverlayBox& b)
{
    return HudOverlayBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

} // namespace

HudMarkerOverlay::HudMarkerOverlay() = default;

HudMarkerOverlay::~HudMarkerOverlay()
{
    m_transitions.clear();
}

void HudMarkerOverlay::MakeWidgets(qlr::Widget* root)
{
    m_root = root;
    qlr::IWidgetManager* widgets = m_host ? m_host->GetWidgets() : nullptr;
    if (!widgets)
        return;
    const int sort = root ? root->GetSort() + 1 : 1;
    for (Group& group : m_groups) {
        if (!group.frame.GetWidget())
            group.frame.SetWidget(MakeFrameWidget());
        group.frame.Show(false);
    }
    for (std::size_t i = 0; i < BADGE_COUNT; ++i) {
        if (m_badges[i].GetWidget())
            continue;
        auto* image = qlr::ImageWidget::SafeCast(widgets->CreateWidget(
            qlr::WIDGETTYPE_IMAGEWIDGET, root, qlr::Rect2D{0.0f, 0.0f, 8.0f, 8.0f}, 0x4008u, 0xFFFFFFFFu, sort));
        if (!image)
            continue;
        image->SetFlags(0x140000u, true);
        image->SetAspectFix(qlr::WAF_NONE, true);
        image->SetVerticalAlignment(qlr::WA_CENTER, true);
        image->SetHorizontalAlignment(qlr::WA_CENTER, true);
        const std::string name = "set:vhgui_quellar image:" + std::to_string(i + 2);
        image->LoadImageFile(0, name.c_str());
        image->Show(false);
        m_badges[i].SetWidget(image);
        m_badges[i].SetRotate(false);
    }
}

void HudMarkerOverlay::ForgetWidgets()
{
    for (Group& group : m_groups)
        group.frame.SetWidget(nullptr);
    for (HudMarker& badge : m_badges)
        badge.SetWidget(nullptr);
    for (auto& transition : m_transitions)
        transition->DropWidget();
    m_transitions.clear();
    m_root = nullptr;
}

qlr::Widget* HudMarkerOverlay::MakeFrameWidget() const
{
    qlr::IWidgetManager* widgets = m_host ? m_host->GetWidgets() : nullptr;
    if (!widgets || !m_root)
        return nullptr;
    qlr::Widget* frame = widgets->CreateWidget(HUDGroupWidget::CLASS_TYPE_ID, m_root,
                                               qlr::Rect2D{0.0f, 0.0f, 32.0f, 32.0f}, 0x4008u, 0xFFFFFFFFu,
                                               m_root->GetSort() + 1);
    if (frame)
        frame->Show(false);
    return frame;
}

void HudMarkerOverlay::Clear()
{
    m_entries.clear();
    m_transitions.clear();
    for (Group& group : m_groups) {
        group.members.clear();
        group.frame.Show(false);
    }
    for (HudMarker& badge : m_badges)
        badge.Show(false);
}

void HudMarkerOverlay::RemoveMarker(const HudTargetMarker* marker)
{
    m_transitions.erase(std::remove_if(m_transitions.begin(), m_transitions.end(),
                                       [marker](const std::unique_ptr<MarkerTransition>& t) {
                                           const auto& members = t->GetMembers();
                                           const bool only = members.size() == 1 && members.front() == marker;
                                           if (only)
                                               t->Hide();
                                           return only;
                                       }),
                        m_transitions.end());
    // A dying marker leaves every list that names it, so that nothing
    // here reaches it again.
    ForgetInTransitions(marker);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [marker](const Entry& e) { return e.marker == marker; }),
                    m_entries.end());
    for (Group& group : m_groups)
        group.members.erase(std::remove(group.members.begin(), group.members.end(), marker), group.members.end());
    m_lastBoxes.erase(std::remove_if(m_lastBoxes.begin(), m_lastBoxes.end(),
                                     [marker](const LastBox& l) { return l.marker == marker; }),
                      m_lastBoxes.end());
}

void HudMarkerOverlay::ForgetInTransitions(const HudTargetMarker* marker)
{
    for (auto& transition : m_transitions)
        transition->Forget(marker);
    m_transitions.erase(std::remove_if(m_transitions.begin(), m_transitions.end(),
                                       [](const std::unique_ptr<MarkerTransition>& t) {
                                           if (t->GetMembers().empty())
                                               t->Hide();
                                           return t->GetMembers().empty();
                                       }),
                        m_transitions.end());
}

void HudMarkerOverlay::ForgetEntity(qlr::Entity* entity, HudTargetMarker* marker)
{
    if (m_icons && entity)
        if (HudRadarIcon* icon = m_icons->Find(entity))
            m_icons->Remove(icon);
    if (!marker)
        return;
    marker->SetSighted(false);
    marker->GetMarker().Show(false);
    ForgetInTransitions(marker);
}

void HudMarkerOverlay::StepTransitions(float timeSlice)
{
    for (std::size_t i = 0; i < m_transitions.size();) {
        if (m_transitions[i]->Step(timeSlice, *this))
            ++i;
        else
            m_transitions.erase(m_transitions.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::size_t HudMarkerOverlay::GetGroupCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_groups.begin(), m_groups.end(), [](const Group& g) { return !g.members.empty(); }));
}

const HudMarker* HudMarkerOverlay::GetBadge(int slot) const
{
    return slot >= 1 && slot <= 8 ? &m_badges[static_cast<std::size_t>(slot - 1)] : nullptr;
}

const HudMarkerOverlay::Group* HudMarkerOverlay::FindGroupWith(const std::vector<HudTargetMarker*>& members) const
{
    for (const Group& group : m_groups) {
        if (group.members.empty())
            continue;
        const bool all = std::all_of(members.begin(), members.end(), [&group](const HudTargetMarker* m) {
            return std::find(group.members.begin(), group.members.end(), m) != group.members.end();
        });
        if (all)
            return &group;
    }
    return nullptr;
}

HudOverlayBox HudMarkerOverlay::OwnBox(const HudTargetMarker& marker) const
{
    const qlr::Vector3& at = marker.GetMarker().GetScreenPosition();
    float w = OVERLAY_OWN_BOX, h = OVERLAY_OWN_BOX;
    if (const qlr::Widget* widget = marker.GetMarker().GetWidget()) {
        w = widget->GetSize().x;
        h = widget->GetSize().y;
    }
    return HudOverlayBox{at.x - w * 0.5f, at.y - h * 0.5f, at.x + w * 0.5f, at.y + h * 0.5f};
}

qlr::Vector3 HudMarkerOverlay::GetEntityPosition(const HudTargetMarker& marker) const
{
    return m_services && marker.GetEntity() ? m_services->GetPosition(marker.GetEntity())
                                            : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

float HudMarkerOverlay::EyeDistance(const qlr::Vector3& position) const
{
    const qlr::Entity* eye = m_services ? m_services->GetControlledEntity() : nullptr;
    const qlr::Vector3 from = eye ? m_services->GetPosition(eye) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    return (position - from).Length();
}

void HudMarkerOverlay::PlaceBox(HudMarker& frame, const HudOverlayBox& box, float depth) const
{
    qlr::Widget* widget = frame.GetWidget();
    if (!widget)
        return;
    const float x0 = m_view ? m_view->HUnscale(box.x0) : box.x0, y0 = m_view ? m_view->VUnscale(box.y0) : box.y0;
    const float x1 = m_view ? m_view->HUnscale(box.x1) : box.x1, y1 = m_view ? m_view->VUnscale(box.y1) : box.y1;
    widget->SetSize(x1 - x0, y1 - y0, true);
    widget->SetPosViewDist(x0, y0, depth, true);
}

int HudMarkerOverlay::OwnerOf(const qlr::Entity* entity) const
{
    return m_services ? m_services->GetOwnerId(entity) : -1;
}

std::uint32_t HudMarkerOverlay::SideColourOf(const qlr::Entity* entity) const
{
    return HudTargetMarker::SideColour(m_host && entity ? m_host->GetOwnerSide(entity) : HudMarkerHost::SIDE_NONE);
}

bool HudMarkerOverlay::IsLocalOrInReach(const qlr::Entity* entity) const
{
    if (!entity)
        return false;
    if (m_host && m_host->GetOwnerSide(entity) == HudMarkerHost::SIDE_LOCAL)
        return true;
    return m_services && m_services->IsWithinWeaponReach(entity);
}

const HudOverlayBox* HudMarkerOverlay::FindLastBox(const HudTargetMarker* marker) const
{
    for (const LastBox& last : m_lastBoxes)
        if (last.marker == marker)
            return &last.box;
    return nullptr;
}

bool HudMarkerOverlay::Groupable(const Entry& entry, const qlr::Entity* candidate, const qlr::Entity* locked) const
{
    const qlr::Entity* entity = entry.marker->GetEntity();
    return entity && m_services && m_services->IsCharacter(entity) && entry.marker->GetMarker().IsOnScreen() &&
           entry.strength > 0.0f && entity != candidate && entity != locked;
}

void HudMarkerOverlay::AddTransition(const HudOverlayBox& from, const HudOverlayBox& to, float strength,
                                     std::uint32_t colour, std::vector<HudTargetMarker*> members)
{
    m_transitions.push_back(
        std::make_unique<MarkerTransition>(from, to, strength, colour, std::move(members), MakeFrameWidget()));
}

void HudMarkerOverlay::BuildGroups(const qlr::Entity* candidate, const qlr::Entity* locked)
{
    const std::size_t n = m_entries.size();
    m_neighbours.resize(n);
    m_inTable.assign(n, 0);
    // Who may join a group, and its owner, once for the frame.
    m_groupable.clear();
    m_owners.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        m_neighbours[i].clear();
        if (Groupable(m_entries[i], candidate, locked)) {
            m_groupable.push_back(i);
            m_owners[i] = OwnerOf(m_entries[i].marker->GetEntity());
        }
    }
    for (std::size_t a = 0; a < m_groupable.size(); ++a) {
        const std::size_t i = m_groupable[a];
        const qlr::Vector3& pa = m_entries[i].marker->GetMarker().GetScreenPosition();
        for (std::size_t b = a + 1; b < m_groupable.size(); ++b) {
            const std::size_t j = m_groupable[b];
            if (m_owners[j] != m_owners[i])
                continue;
            const qlr::Vector3& pb = m_entries[j].marker->GetMarker().GetScreenPosition();
            if (std::fabs(pa.x - pb.x) <= NEIGHBOUR_GAP && std::fabs(pa.y - pb.y) <= NEIGHBOUR_GAP) {
                m_neighbours[i].push_back(j);
                m_neighbours[j].push_back(i);
            }
        }
    }
    for (std::size_t i : m_groupable)
        m_inTable[i] = m_neighbours[i].empty() ? 0 : 1;

    const float w = m_view ? m_view->GetScreenWidth() : 0.0f, h = m_view ? m_view->GetScreenHeight() : 0.0f;
    m_absorbed.assign(n, 0);
    std::vector<char>& absorbed = m_absorbed;
    std::size_t built = 0;
    for (std::size_t first = 0; first < n; ++first) {
        if (!m_inTable[first])
            continue;
        if (built == GROUP_COUNT) {
            if (!m_warnedGroups) {
                qlr::LogF(3, "!!! HUD overlay: all %zu group frames are in use; further crowds stay ungrouped",
                          GROUP_COUNT);
                m_warnedGroups = true;
            }
            break;
        }
        m_component.clear();
        m_stack.assign(1, first);
        m_inTable[first] = 0;
        while (!m_stack.empty()) {
            const std::size_t at = m_stack.back();
            m_stack.pop_back();
            m_component.push_back(at);
            for (std::size_t next : m_neighbours[at]) {
                if (m_inTable[next]) {
                    m_inTable[next] = 0;
                    m_stack.push_back(next);
                }
            }
        }
        Group& group = m_groups[built++];
        HudOverlayBox box{};
        float strength = 0.0f;
        qlr::Vector3 sum(0.0f, 0.0f, 0.0f);
        for (std::size_t k = 0; k < m_component.size(); ++k) {
            const Entry& entry = m_entries[m_component[k]];
            const qlr::Vector3& p = entry.marker->GetMarker().GetScreenPosition();
            const HudOverlayBox square{std::clamp(p.x - HALF_SQUARE, 0.0f, w), std::clamp(p.y - HALF_SQUARE, 0.0f, h),
                                       std::clamp(p.x + HALF_SQUARE, 0.0f, w), std::clamp(p.y + HALF_SQUARE, 0.0f, h)};
            box = k == 0 ? square : OverlayUnion(box, square);
            strength = std::max(strength, entry.strength);
            sum = sum + GetEntityPosition(*entry.marker);
            absorbed[m_component[k]] = 1;
        }
        // The group stands at the mean of its members, not at their sum.
        group.position = sum * (1.0f / static_cast<float>(m_component.size()));
        group.box = box;
        group.strength = strength;
        const HudTargetMarker* lead = m_entries[m_component.front()].marker;
        const std::uint32_t colour = SideColourOf(lead->GetEntity());
        if (qlr::Widget* widget = group.frame.GetWidget())
            widget->SetColor(colour);
        PlaceBox(group.frame, box, EyeDistance(group.position));
        group.frame.ShowWithAlpha(true, strength);
        for (std::size_t index : m_component)
            group.members.push_back(m_entries[index].marker);
        for (HudTargetMarker* member : group.members) {
            member->GetMarker().Show(false);
            if (!FindLastBox(member))
                AddTransition(OwnBox(*member), box, member->GetMarker().GetAlpha(), colour, group.members);
        }
    }
    for (std::size_t i = n; i-- > 0;)
        if (absorbed[i])
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    if (built < GROUP_COUNT)
        m_warnedGroups = false;

    // Merges: a group whose members came from more than one old box.
    for (const Group& group : m_groups) {
        if (group.members.empty())
            continue;
        m_distinct.clear();
        for (const HudTargetMarker* member : group.members)
            if (const HudOverlayBox* last = FindLastBox(member))
                if (std::find(m_distinct.begin(), m_distinct.end(), *last) == m_distinct.end())
                    m_distinct.push_back(*last);
        if (m_distinct.size() > 1) {
            const std::uint32_t colour = SideColourOf(group.members.front()->GetEntity());
            for (const HudOverlayBox& from : m_distinct)
                AddTransition(from, group.box, SPLIT_STRENGTH, colour, group.members);
        }
    }
    // Splits: the markers of one old box now in more than one group.
    m_distinct.clear();
    for (const LastBox& last : m_lastBoxes)
        if (std::find(m_distinct.begin(), m_distinct.end(), last.box) == m_distinct.end())
            m_distinct.push_back(last.box);
    for (const HudOverlayBox& old : m_distinct) {
        std::vector<HudTargetMarker*> markers;
        for (const LastBox& last : m_lastBoxes)
            if (last.box == old)
                markers.push_back(last.marker);
        std::vector<const Group*> now;
        for (const Group& group : m_groups) {
            if (group.members.empty())
                continue;
            const bool holds = std::any_of(markers.begin(), markers.end(), [&group](const HudTargetMarker* m) {
                return std::find(group.members.begin(), group.members.end(), m) != group.members.end();
            });
            if (holds)
                now.push_back(&group);
        }
        if (now.size() > 1) {
            const std::uint32_t colour = SideColourOf(markers.front()->GetEntity());
            for (const Group* group : now)
                AddTransition(old, group->box, SPLIT_STRENGTH, colour, markers);
        }
    }
}

void HudMarkerOverlay::LayoutSingle(const Entry& entry, const qlr::Entity* candidate, const qlr::Entity* lockTarget,
                                    bool lockComplete)
{
    HudTargetMarker& marker = *entry.marker;
    const qlr::Entity* entity = marker.GetEntity();
    HudMarker& own = marker.GetMarker();
    const qlr::Vector3& at = own.GetScreenPosition();
    auto place = [this, &at](HudTargetMarker* frame, const qlr::Entity* e) {
        HudMarker& m = frame->GetMarker();
        if (qlr::Widget* widget = m.GetWidget()) {
            const float u = m_view ? m_view->HUnscale(at.x) : at.x, v = m_view ? m_view->VUnscale(at.y) : at.y;
            widget->SetPosViewDist(u, v, EyeDistance(m_services ? m_services->GetPosition(e) : at), true);
        }
    };
    auto colour = [](HudTargetMarker* frame, std::uint32_t c) {
        if (qlr::Widget* widget = frame->GetMarker().GetWidget())
            widget->SetColor(c);
    };
    if (entity && entity == candidate && m_selection && m_selection->GetMarker().GetWidget()) {
        colour(m_selection, CANDIDATE_COLOUR);
        place(m_selection, entity);
        m_selection->GetMarker().ShowWithAlpha(true, entry.strength);
        if (entity == lockTarget && m_lock) {
            colour(m_selection, LOCK_COLOUR);
            colour(m_lock, LOCK_COLOUR);
            place(m_lock, entity);
            m_lock->GetMarker().ShowWithAlpha(true, m_lockAlpha);
        }
    } else if (entity && entity == lockTarget && lockComplete && m_lock && m_lock->GetMarker().GetWidget()) {
        colour(m_lock, LOCK_COLOUR);
        place(m_lock, entity);
        m_lock->GetMarker().ShowWithAlpha(true, m_lockAlpha);
        colour(&marker, LOCK_COLOUR);
        own.ShowWithAlpha(true, entry.strength);
    } else {
        colour(&marker, IsLocalOrInReach(entity) ? SideColourOf(entity) : OUT_OF_REACH_COLOUR);
        own.ShowWithAlpha(true, entry.strength);
    }
    if (entity && m_services && m_host && m_host->GetOwnerSide(entity) == HudMarkerHost::SIDE_LOCAL &&
        m_services->IsCarrierUnit(entity)) {
        const int slot = m_services->GetCarrierSlot(entity);
        if (slot >= 1 && slot <= 8) {
            HudMarker& badge = m_badges[static_cast<std::size_t>(slot - 1)];
            const bool rizir = m_services->IsRizir(entity);
            badge.SetSize(BADGE_SIZE, BADGE_SIZE);
            const qlr::Vector3 spot(at.x + (rizir ? BADGE_RIZIR_X : BADGE_OTHER_X),
                                    at.y + (rizir ? BADGE_RIZIR_Y : BADGE_OTHER_Y), 0.0f);
            const qlr::Vector3 placed(m_view ? m_view->HUnscale(spot.x) : spot.x,
                                      m_view ? m_view->VUnscale(spot.y) : spot.y, 0.0f);
            badge.Place(placed, EyeDistance(m_services->GetPosition(entity)));
            badge.ShowWithAlpha(true, entry.strength);
        }
    }
    if (const HudOverlayBox* last = FindLastBox(&marker))
        AddTransition(*last, OwnBox(marker), SPLIT_STRENGTH, SideColourOf(entity), {&marker});
}

void HudMarkerOverlay::Recolour()
{
    auto colourFor = [this](const std::vector<HudTargetMarker*>& members) {
        const bool bright = (m_host && m_host->GetOwnerSide(members.front()->GetEntity()) == HudMarkerHost::SIDE_LOCAL) ||
                            std::any_of(members.begin(), members.end(), [this](const HudTargetMarker* m) {
                                return m_services && m_services->IsWithinWeaponReach(m->GetEntity());
                            });
        return bright ? SideColourOf(members.front()->GetEntity()) : GROUP_OUT_OF_REACH_COLOUR;
    };
    for (Group& group : m_groups)
        if (!group.members.empty())
            if (qlr::Widget* widget = group.frame.GetWidget())
                widget->SetColor(colourFor(group.members));
    for (auto& transition : m_transitions)
        if (!transition->GetMembers().empty())
            transition->SetColour(colourFor(transition->GetMembers()));
}

void HudMarkerOverlay::Layout()
{
    // 1. Reset.
    for (const Entry& entry : m_entries) {
        if (m_grouping && m_view)
            entry.marker->Project(*m_view);
        entry.marker->GetMarker().Show(false);
    }
    if (m_selection)
        m_selection->GetMarker().Show(false);
    if (m_lock)
        m_lock->GetMarker().Show(false);
    for (auto& transition : m_transitions)
        transition->Hide();
    for (HudMarker& badge : m_badges)
        badge.Show(false);
    // 2. Each marker's box of the last frame.
    m_lastBoxes.clear();
    for (Group& group : m_groups) {
        group.frame.Show(false);
        for (HudTargetMarker* member : group.members)
            m_lastBoxes.push_back(LastBox{member, group.box});
        group.members.clear();
    }

    const qlr::Entity* candidate = m_services ? m_services->GetLockCandidate() : nullptr;
    bool lockComplete = false;
    const qlr::Entity* lockTarget = m_services ? m_services->GetLockTarget(lockComplete) : nullptr;
    const qlr::Entity* locked = lockComplete ? lockTarget : nullptr;

    // 3. Groups, merges and splits.
    if (m_grouping)
        BuildGroups(candidate, locked);
    // 4. What stays single.
    for (const Entry& entry : m_entries)
        if (entry.marker->GetMarker().IsOnScreen())
            LayoutSingle(entry, candidate, lockTarget, lockComplete);
    // 5. Colours by reach.
    Recolour();
}
