#include "ZeveDed/GUI/AchievementEntryItem.h"

#include "ZeveDed/Shell/VHAchievements.h"

void AchievementEntryItem::GetText(qlr::String& text) const
{
    text = m_achievement ? m_achievement->definition.title.c_str() : "";
}
