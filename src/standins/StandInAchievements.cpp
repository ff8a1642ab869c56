#include "standins/StandInAchievements.h"

#include <strings.h>

#include "scriptapi/qlr_quellarscript.h"
#include "standins/GameStandIns.h"

namespace gamestandins {

void StandInAchievements::Init()
{
    StepLog().push_back("InitAchievements");
    if (qlr::g_pScript)
        qlr::g_pScript->CallFunction("InitAchievements");
}

void StandInAchievements::SelectProfile(const std::string& profile)
{
    m_profile = profile;
    StepLog().push_back("SelectAchievementsProfile " + profile);
}

bool StandInAchievements::IsProfile(const std::string& profile) const
{
    return !profile.empty() && m_profile.size() == profile.size() &&
           strncasecmp(m_profile.c_str(), profile.c_str(), profile.size()) == 0;
}

void StandInAchievements::ReloadStatistics()
{
    StepLog().push_back("ReloadAchievementStatistics");
}

void StandInAchievements::StartMission()
{
    StepLog().push_back("StartMission");
}

void StandInAchievements::HideInfo()
{
    StepLog().push_back("HideAchievementInfo");
}

void StandInAchievements::RecordCampaignComplete()
{
    StepLog().push_back("RecordCampaignComplete");
    m_completion = m_heldCompletion >= 0 ? m_heldCompletion : 1;
}

void StandInAchievements::Save()
{
    StepLog().push_back("SaveAchievements");
}

Achievements* MakeAchievements()
{
    return new StandInAchievements();
}

} // namespace gamestandins
