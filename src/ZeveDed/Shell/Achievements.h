// The achievements as the shell uses them: the native record that every
// instance of the script class "VHAchievements" holds (the engine set-up
// declares the class before the scripts compile), the script's
// achievements object made by the framework's set-up, the profile whose
// states are loaded, and reading the statistics again after a storage
// change. The API module makes it when it is created and keeps it.
#pragma once

#include <string>

class Achievements {
public:
    virtual ~Achievements() = default;
    // The size of the native record of a "VHAchievements" instance.
    virtual unsigned GetRecordSize() const = 0;
    // Makes the script's achievements object (the script function
    // "InitAchievements").
    virtual void Init() = 0;
    // The profile the achievements belong to; IsProfile compares without
    // case and is false for an empty name.
    virtual void SelectProfile(const std::string& profile) = 0;
    virtual bool IsProfile(const std::string& profile) const = 0;
    virtual void ReloadStatistics() = 0;
    // A mission's start, and the notification panel hidden at once.
    virtual void StartMission() {}
    virtual void HideInfo() {}
    // The classic campaign's completion recorded, the completion state the
    // credits wait on (1: recorded and shown), and the achievements saved.
    virtual void RecordCampaignComplete() {}
    virtual int GetCompletionState() const { return 0; }
    virtual void Save() {}
    // Once a running frame, with the world's time slice in seconds.
    virtual void Update(float) {}
    // The mission statistics the units report: an enemy destroyed by one of
    // the controlled player's units (kinds: 1 Roridu, 2 Rizir, 3 turret;
    // none is reported for kind 0), and a character run over by one of the
    // controlled player's vehicles.
    virtual void RaiseEnemyKill(int, int, bool, bool) {}
    virtual void RaiseCharacterRoadKill() {}
};

// The achievements; null while none exist.
Achievements* GetAchievements();
void SetAchievements(Achievements* achievements);
