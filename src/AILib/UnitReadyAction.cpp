#include "AILib/UnitReadyAction.h"

#include "AILib/ActionRequests.h"

void UnitReadyAction::Update(float)
{
    m_done = true;
    if (tideai::AIUnitFace* unit = actionrequests::UnitOf(actionrequests::OwnerOf(*this)))
        unit->NotifyUnitReady();
}

void UnitReadyAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    out.WriteBool(m_done);
}

void UnitReadyAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    m_done = in.ReadBool();
}
