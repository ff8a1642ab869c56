#include "ZeveDed/Shell/VHCampaign.h"

bool VHCampaign::DeleteObjects()
{
    while (m_objects.Count() > 0) {
        qlr::Instance* first = m_objects.Objects().front();
        // An object leaves its owner's set when it is destroyed, but only
        // the set of the campaign the framework holds now: take it out
        // here, so a campaign that is no longer the current one empties too.
        m_objects.Remove(first);
        first->Delete();
    }
    return true;
}
