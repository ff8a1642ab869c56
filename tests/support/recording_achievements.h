// The achievements with what the session and the shell ask of them noted
// in the stand-ins' step log, and a completion state the test may hold.
#pragma once

#include <string>

#include "ZeveDed/Shell/VHAchievements.h"
#include "standins/GameStandIns.h"

class RecordingAchievements : public VHAchievements {
public:
    void Init() override
    {
        gamestandins::StepLog().push_back("InitAchievements");
        VHAchievements::Init();
    }
    void SelectProfile(const std::string& profile) override
    {
        gamestandins::StepLog().push_back("SelectAchievementsProfile " + profile);
        VHAchievements::SelectProfile(profile);
    }
    void ReloadStatistics() override
    {
        gamestandins::StepLog().push_back("ReloadAchievementStatistics");
        VHAchievements::ReloadStatistics();
    }
    void StartMission() override
    {
        gamestandins::StepLog().push_back("StartMission");
        VHAchievements::StartMission();
    }
    void HideInfo() override
    {
        gamestandins::StepLog().push_back("HideAchievementInfo");
        VHAchievements::HideInfo();
    }
    // Recording the completion makes the state 1 (shown) unless the test
    // holds it at m_heldCompletion.
    void RecordCampaignComplete() override
    {
        gamestandins::StepLog().push_back("RecordCampaignComplete");
        VHAchievements::RecordCampaignComplete();
        m_completion = m_heldCompletion >= 0 ? m_heldCompletion : 1;
    }
    int GetCompletionState() const override { return m_completion; }
    void Save() override
    {
        gamestandins::StepLog().push_back("SaveAchievements");
        VHAchievements::Save();
    }

    int m_completion = 0;
    int m_heldCompletion = -1;
};
