#include "AILib/SoldierIdleAction.h"

#include "AILib/ActionRequests.h"

void SoldierIdleAction::OnAdded()
{
    m_soldier = actionrequests::OwnerOf(*this);
    m_unit = actionrequests::UnitOf(m_soldier);
}
