#include "AILib/UnitAI/ThrottledCall.h"

#include "AILib/UnitAI/AIEventThrottle.h"

bool ThrottledCall::Step()
{
    if (m_target)
        m_target->RunCallback();
    return true;
}
