#include "ZeveDed/Strategy/ObjectiveList.h"

#include <algorithm>

#include "ZeveDed/Strategy/Objective.h"

Objective* ObjectiveList::Create(Objective* parent, const char* title, const char* description, int status,
                                 bool optional, int number, const qlr::Class* cls)
{
    auto* objective = new Objective(parent, title, description, status, optional, number, cls);
    m_objectives.push_back(objective);
    return objective;
}

void ObjectiveList::Adopt(Objective* objective)
{
    if (objective && !Contains(objective))
        m_objectives.push_back(objective);
}

void ObjectiveList::Clear()
{
    for (Objective*& slot : m_objectives) {
        Objective* objective = slot;
        slot = nullptr;
        delete objective;
    }
    m_objectives.clear();
}

void ObjectiveList::TakeAll(ObjectiveList& other)
{
    if (&other == this)
        return;
    m_objectives.insert(m_objectives.end(), other.m_objectives.begin(), other.m_objectives.end());
    other.m_objectives.clear();
}

bool ObjectiveList::Contains(const Objective* objective) const
{
    return std::find(m_objectives.begin(), m_objectives.end(), objective) != m_objectives.end();
}
