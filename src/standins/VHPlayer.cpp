#include "standins/VHPlayer.h"

#include <algorithm>

void VHPlayer::RemoveUnit(qlr::Entity* unit)
{
    m_units.erase(std::remove(m_units.begin(), m_units.end(), unit), m_units.end());
}
