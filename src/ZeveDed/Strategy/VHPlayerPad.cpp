#include "ZeveDed/Strategy/VHPlayer.h"

void VHPlayer::SetPadUpValue(bool pressed)
{
    m_padUpValue = pressed ? 0.5f : 0.0f;
}
