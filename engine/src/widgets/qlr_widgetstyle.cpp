#include "widgets/qlr_widgetstyle.h"

#include "common/qlr_memory.h"
#include "widgets/qlr_imageset.h"

namespace qlr {

WidgetStyle::WidgetStyle(uint states, uint items) : m_iNumStates(states), m_iNumItems(items)
{
    const uint entries = states * items;
    if (entries)
        m_pImages = new uint[entries]();
    if (states)
        m_pItemCounts = new uint[states]();
}

WidgetStyle::~WidgetStyle()
{
    delete[] m_pImages;
    delete[] m_pItemCounts;
    if (m_pImageSet)
        m_pImageSet->Release();
}

void WidgetStyle::SetImageSet(ImageSet* set)
{
    if (set == m_pImageSet)
        return;
    if (set)
        set->AddRef();
    if (m_pImageSet)
        m_pImageSet->Release();
    m_pImageSet = set;
}

void WidgetStyle::SetImageIndex(uint state, uint item, uint image)
{
    if (state >= m_iNumStates || item >= m_iNumItems)
        return;
    m_pImages[state * m_iNumItems + item] = image;
    if (item != 0 && item != NO_ITEM)
        ++m_pItemCounts[state];
}

uint WidgetStyle::GetImageIndex(uint state, uint item) const
{
    return state < m_iNumStates && item < m_iNumItems ? m_pImages[state * m_iNumItems + item] : 0;
}

const ImageDef& WidgetStyle::GetImage(uint state, uint item) const
{
    const uint index = GetImageIndex(state, item);
    return m_pImageSet->GetImage(index < m_pImageSet->GetNumImages() ? index : 0);
}

} // namespace qlr
