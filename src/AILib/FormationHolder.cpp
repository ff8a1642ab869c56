#include "AILib/FormationHolder.h"

#include <algorithm>

#include "AILib/FormationLibrary.h"

FormationHolder::FormationHolder(FormationLibrary& library) : m_library(library)
{
    m_library.AddHolder();
}

FormationHolder::FormationHolder() : FormationHolder(FormationLibrary::Shared()) {}

FormationHolder::~FormationHolder()
{
    m_assignment.reset();
    m_library.RemoveHolder();
}

bool FormationHolder::Assign(const std::vector<FormationMember*>& members,
                             const std::vector<FormationMember*>& newcomers, int formationId)
{
    std::vector<FormationMember*> units;
    units.reserve(members.size() + newcomers.size());
    for (const std::vector<FormationMember*>* list : {&members, &newcomers})
        for (FormationMember* unit : *list)
            if (unit && std::find(units.begin(), units.end(), unit) == units.end())
                units.push_back(unit);
    if (units.empty())
        return false;
    for (const auto& formation : m_library.GetFormations()) {
        if ((formationId >= 0 && formation->GetId() != formationId) ||
            static_cast<size_t>(formation->GetSlotCount()) < units.size())
            continue;
        auto assignment = std::make_unique<FormationAssignment>();
        assignment->Init(*formation);
        if (assignment->Assign(units)) {
            m_assignment = std::move(assignment);
            return true;
        }
    }
    return false;
}
