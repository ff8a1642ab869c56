#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Strategy/VHPlayer.h"

void VHPlayer::SetPadUpValue(bool pressed)
{
    m_padUpValue = pressed ? 0.5f : 0.0f;
}

bool VHPlayer::TestCurrentAssembly() const
{
    return m_currentAssembly && m_currentAssembly->IsAssembly();
}
