// Stand-in: the achievements keep only the profile they belong to; their
// native record says whether they are loaded.
#pragma once

#include <cstdint>
#include <string>

#include "ZeveDed/Shell/Achievements.h"

namespace gamestandins {

class StandInAchievements : public Achievements {
public:
    // The native record of a "VHAchievements" instance.
    struct Record {
        int32_t loaded = 0;
        int32_t reserved = 0;
    };

    unsigned GetRecordSize() const override { return static_cast<unsigned>(sizeof(Record)); }
    void Init() override;
    void SelectProfile(const std::string& profile) override;
    bool IsProfile(const std::string& profile) const override;
    void ReloadStatistics() override;
    void StartMission() override;
    void HideInfo() override;
    // Recording the completion makes the state 1 (shown) unless a test
    // holds it at m_heldCompletion.
    void RecordCampaignComplete() override;
    int GetCompletionState() const override { return m_completion; }
    void Save() override;
    int m_completion = 0;
    int m_heldCompletion = -1;

private:
    std::string m_profile;
};

} // namespace gamestandins
