// The objectives as a collapsible tree (or, in list mode, a filtered list):
// one row per objective with its title, a mark when done or failed, an
// expand indicator when it has sub-objectives to show, an indent per depth,
// shades alternating between visible siblings and between a parent and its
// first child, and the current objective in a highlight colour. A double
// click or the controller's accept toggles the selected row. Objectives of
// status 0 are never listed, nor their sub-objectives through them.
#pragma once
#include <cstdint>
#include <vector>

#include "ZeveDed/GUI/FlexibleListboxWidget.h"

class Objective;
class ObjectiveEntryItem;
class ObjectiveList;

class ObjectiveTreeWidget : public FlexibleListboxWidget {
    QLR_TYPE_INFO(ObjectiveTreeWidget, FlexibleListboxWidget, 277)
public:
    static constexpr float DefaultChildOffset = 22.0f;
    static constexpr qlr::uint CurrentText = 0xffffac09u;
    static constexpr qlr::uint ShadedText = 0xffd3f3ffu;
    static constexpr qlr::uint PlainText = 0xbfffffffu;
    static constexpr qlr::uint ShadedBack = 0xb33c4f59u;
    static constexpr qlr::uint PlainBack = 0xb3262f32u;

    ObjectiveTreeWidget() = default;
    ~ObjectiveTreeWidget() override;

    void InitFromSource(const qlr::WidgetSource* source) override;
    FlexibleListboxRow* CreateRow() override;
    void UpdateRowColours() override;
    float GetItemIndent(qlr::uint index) const override;
    bool OnFocus(const qlr::WidgetEventFocus& event) override;
    bool OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;

    // The game's objectives, whose roots the shades start from (not owned).
    void SetObjectiveList(const ObjectiveList* objectives) { m_objectives = objectives; }
    void SetTreeMode(bool tree) { m_treeMode = tree; }
    bool IsTreeMode() const { return m_treeMode; }
    // Only these objectives are shown from now on (held by serial: one gone
    // is shown no more); none lifts the filter.
    void SetFilter(const std::vector<Objective*>& objectives);
    float GetChildOffset() const { return m_childOffset; }

    ObjectiveEntryItem* FindObjectiveItem(const Objective* objective) const;
    // Status not 0, and no filter or listed by it.
    bool IsShown(const Objective* objective) const;
    // Shown and not listed yet.
    bool CanAdd(const Objective* objective) const;
    // The objective's index, or -1 when nothing was added (in tree mode
    // under a parent that is unlisted or collapsed).
    int AddObjective(Objective* objective, bool update, bool expand);
    // True when the objective had a row.
    bool RemoveObjective(const Objective* objective);
    void Expand(qlr::uint row, bool update);
    void Collapse(qlr::uint row);
    void ToggleRow(qlr::uint row);
    void ExpandAll(bool update);
    // Opens the tree down to the objective and centres its row.
    void ExpandTo(Objective* objective);
    // The rows of objectives that are gone, removed; every operation above
    // that walks the rows, and the colour pass, runs it first. The answer
    // is how many went.
    qlr::uint DropGoneObjectives();

private:
    int FindObjectiveRow(const Objective* objective) const;
    Objective* ObjectiveAt(qlr::uint row) const;
    void AssignShades(const std::vector<Objective*>& siblings);

    const ObjectiveList* m_objectives = nullptr;
    std::vector<uint32_t> m_filter;
    float m_childOffset = DefaultChildOffset;
    bool m_treeMode = false;
};
