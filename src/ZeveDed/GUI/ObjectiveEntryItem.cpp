#include "ZeveDed/GUI/ObjectiveEntryItem.h"

#include "ZeveDed/GUI/ObjectiveTreeWidget.h"
#include "ZeveDed/Strategy/Objective.h"

ObjectiveEntryItem::ObjectiveEntryItem(const Objective* objective, const ObjectiveTreeWidget* tree)
    : FlexibleListboxItem(1), m_serial(objective ? objective->GetSerial() : 0), m_tree(tree)
{
}

Objective* ObjectiveEntryItem::GetObjective() const
{
    return Objective::FindBySerial(m_serial);
}

void ObjectiveEntryItem::GetText(qlr::String& text) const
{
    const Objective* objective = GetObjective();
    if (!objective) {
        text = "";
        return;
    }
    text = objective->IsOptional() ? "%1%2" : objective->GetTitle();
}

const char* const* ObjectiveEntryItem::GetParams(ParamScratch& scratch) const
{
    const Objective* objective = GetObjective();
    if (!objective || !objective->IsOptional())
        return nullptr;
    scratch.clear();
    scratch.push_back(objective->GetTitle());
    scratch.push_back(OptionalSuffix);
    scratch.push_back(nullptr);
    return scratch.data();
}

bool ObjectiveEntryItem::IsExpanded() const
{
    if (m_tree && m_tree->IsTreeMode()) {
        const Objective* objective = GetObjective();
        return objective && objective->IsExpanded();
    }
    return (m_ownExpanded & ExpandedBit) != 0;
}

void ObjectiveEntryItem::SetExpanded(bool expanded)
{
    if (m_tree && m_tree->IsTreeMode()) {
        if (Objective* objective = GetObjective())
            objective->SetExpanded(expanded);
        return;
    }
    m_ownExpanded = expanded ? static_cast<uint8_t>(m_ownExpanded | ExpandedBit)
                             : static_cast<uint8_t>(m_ownExpanded & ~ExpandedBit);
}
