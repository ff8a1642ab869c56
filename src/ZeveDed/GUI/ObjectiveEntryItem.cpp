#include "ZeveDed/GUI/ObjectiveEntryItem.h"

#include "ZeveDed/GUI/ObjectiveTreeWidget.h"
#include "ZeveDed/Strategy/Objective.h"

void ObjectiveEntryItem::GetText(qlr::String& text) const
{
    if (!m_objective) {
        text = "";
        return;
    }
    text = m_objective->IsOptional() ? "%1%2" : m_objective->GetTitle();
}

const char* const* ObjectiveEntryItem::GetParams(ParamScratch& scratch) const
{
    if (!m_objective || !m_objective->IsOptional())
        return nullptr;
    scratch.clear();
    scratch.push_back(m_objective->GetTitle());
    scratch.push_back(OptionalSuffix);
    scratch.push_back(nullptr);
    return scratch.data();
}

bool ObjectiveEntryItem::IsExpanded() const
{
    if (m_tree && m_tree->IsTreeMode())
        return m_objective && m_objective->IsExpanded();
    return (m_ownExpanded & ExpandedBit) != 0;
}

void ObjectiveEntryItem::SetExpanded(bool expanded)
{
    if (m_tree && m_tree->IsTreeMode()) {
        if (m_objective)
            m_objective->SetExpanded(expanded);
        return;
    }
    m_ownExpanded = expanded ? static_cast<uint8_t>(m_ownExpanded | ExpandedBit)
                             : static_cast<uint8_t>(m_ownExpanded & ~ExpandedBit);
}
