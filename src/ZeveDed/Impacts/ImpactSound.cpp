#include "ZeveDed/Impacts/ImpactSound.h"

void ImpactSound::OnSoundEnd(unsigned)
{
    if (m_autoDelete)
        delete this;
}
