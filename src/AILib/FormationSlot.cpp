#include "AILib/FormationSlot.h"

#include "AILib/FormationMember.h"

FormationSlot::~FormationSlot()
{
    if (m_unit)
        m_unit->ReleaseFormationRef();
}

void FormationSlot::Take(FormationMember* unit, FormationSlot* leader)
{
    if (unit)
        unit->AddFormationRef();
    if (m_unit)
        m_unit->ReleaseFormationRef();
    m_unit = unit;
    m_leader = leader;
    m_flags |= kTaken;
}
