#include "ZeveDed/Entities/SoundPoint.h"

namespace game {

std::uint32_t SoundPoint::RemoveStateFlags(std::uint32_t bits)
{
    m_soundState &= ~bits;
    return m_soundState;
}

void SoundPoint::SetInRange(bool inRange)
{
    m_options = inRange ? (m_options | InRange) : (m_options & ~InRange);
}

} // namespace game
