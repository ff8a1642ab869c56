#include "world/qlr_postprocesseffect.h"

#include "world/qlr_postprocessmanagerbase.h"

namespace qlr {

PostProcessEffect::~PostProcessEffect()
{
    if (m_pManager)
        m_pManager->Remove(this);
}

} // namespace qlr
