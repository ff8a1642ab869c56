#include "AILib/UnitSelectAction.h"

void UnitSelectAction::Write(qlr::SerializeOutputAdapter& out) const
{
    UnitAction::Write(out);
    out.WriteBool(m_done);
}

void UnitSelectAction::Read(qlr::SerializeInputAdapter& in)
{
    UnitAction::Read(in);
    m_done = in.ReadBool();
}
