#include "ZeveDed/Shell/ImpactSound.h"

void ImpactSound::OnSoundEnd(unsigned)
{
    if (m_autoDelete)
        delete this;
}
