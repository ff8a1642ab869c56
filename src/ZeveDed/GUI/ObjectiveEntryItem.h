// One row of the objective tree: the objective it shows (held by its serial:
// once the objective is gone the item finds none), one line high. An
// optional objective reads as its title followed by the localised optional
// suffix. Its expanded state lives on the objective in tree mode (shared by
// every tree and saved with the objective) and on the item in list mode.
#pragma once
#include <cstdint>

#include "ZeveDed/GUI/FlexibleListboxItem.h"

class Objective;
class ObjectiveTreeWidget;

class ObjectiveEntryItem : public FlexibleListboxItem {
public:
    static constexpr const char* OptionalSuffix = "#obj_objective_optional_extension";

    ObjectiveEntryItem(const Objective* objective, const ObjectiveTreeWidget* tree);

    void GetText(qlr::String& text) const override;
    const char* const* GetParams(ParamScratch& scratch) const override;

    // Null once the objective is gone.
    Objective* GetObjective() const;
    bool IsExpanded() const;
    void SetExpanded(bool expanded);

private:
    static constexpr uint8_t ExpandedBit = 2;

    uint32_t m_serial;
    const ObjectiveTreeWidget* m_tree;
    uint8_t m_ownExpanded = 0;
};
