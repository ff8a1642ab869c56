// The achievements and mission statistics of the current profile: the
// states of the achievements the static data defines (each reaches the
// scripts as the global variable of its name, holding its ID), earned with
// Achieve, queued and shown one at a time on a notification panel that
// slides in for a quarter second, stays 8 seconds and slides out; the
// states and the script object's statistics stored in "$saves:" as
// "achievements.achv" (and read back from "achievements.stats" without the
// states) in a container "VHAC" of the script's achievements version.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/Achievements.h"

namespace qlr {
class Instance;
class MemoryBuffer;
class ScriptModule;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

struct AchievementDefinition {
    int32_t id = 0;
    std::string name, title, description, icon;
    int32_t type = 0;
    bool hidden = false;
    int32_t sort = 0;
};

struct AchievementState {
    AchievementDefinition definition;
    bool achieved = false;
    bool stored = false;
};

// The notification panel of an earned achievement, at a slide's progress
// (0 just left of the screen, 1 at its place).
class AchievementPanel {
public:
    virtual ~AchievementPanel() = default;
    // False when the panel cannot be made: the achievement is not shown.
    virtual bool Show(const AchievementDefinition& definition) = 0;
    virtual void SetProgress(float t) = 0;
    virtual void Hide() = 0;
};

class VHAchievements : public Achievements {
public:
    static constexpr float SlideRate = 4.0f;
    static constexpr float ShowSeconds = 8.0f;
    enum PanelState { PANEL_IDLE = 0, PANEL_IN = 1, PANEL_OUT = 2, PANEL_SHOWN = 3 };

    VHAchievements();
    ~VHAchievements() override;

    // ---- The shell's face.
    unsigned GetRecordSize() const override { return 16; }
    // The script's "InitAchievements" makes the script object; the
    // definitions of the static data are then published into the scripts.
    void Init() override;
    void SelectProfile(const std::string& profile) override;
    bool IsProfile(const std::string& profile) const override;
    void ReloadStatistics() override;
    void StartMission() override;
    void HideInfo() override;
    void RecordCampaignComplete() override;
    int GetCompletionState() const override;
    void Save() override { Save(false); }

    // ---- The achievements.
    // Each definition whose name publish accepts becomes a state (an ID
    // already known is kept once); the others are logged and ignored.
    void LoadDefinitions(const std::vector<AchievementDefinition>& definitions,
                         const std::function<bool(const AchievementDefinition&)>& publish);
    bool Achieve(int id);
    bool IsAchieved(int id) const;
    bool IsHidden(int id) const;
    // Null for an ID without a state.
    const char* GetAchievementTitle(int id) const;
    const char* GetAchievementDesc(int id) const;
    const std::map<int32_t, AchievementState>& GetStates() const { return m_states; }
    const std::vector<int32_t>& GetPending() const { return m_pending; }
    // The display category of a type: 1 gives 3, 2 gives 1, 3 gives 2, else 0.
    static int GetCategory(int type);

    void Reset();
    // True without a write in preview or beta; false before a profile.
    bool Save(bool skipWrite);
    bool IsLoaded() const { return m_loaded; }
    bool IsDirty() const { return m_dirty; }
    const std::string& GetProfile() const { return m_profile; }

    // ---- Mission statistics raised into the script object.
    void RaiseEnemyKill(int victimKind, int killerKind, bool flag, bool killerIsCarrierUnit) override;
    void RaiseCharacterRoadKill() override;

    // ---- The natives of the script class "VHAchievements": Achieve,
    // IsAchieved, IsHidden, GetAchievementTitle, GetAchievementDesc, each
    // answered by the achievements object there is.
    static void LinkNatives(qlr::ScriptModule* module);

    // ---- The mined resources and the panel, once a frame with the world's
    // time slice.
    void Update(float timeSlice) override;
    void SetPanel(std::unique_ptr<AchievementPanel> panel);
    int GetPanelState() const { return m_panelState; }
    float GetPanelPhase() const { return m_panelPhase; }

    // ---- The files. The script object whose statistics are stored, and
    // the version the files carry (its "GetAchievementsVersion").
    void SetScriptObject(qlr::Instance* object) { m_script = object; }
    qlr::Instance* GetScriptObject() const { return m_script; }
    void SetVersionSource(std::function<int()> version) { m_version = std::move(version); }
    int GetVersion() const;
    // A failed read changes nothing.
    bool ReadFile(const char* fileName, bool withStates);
    bool ReadBytes(qlr::MemoryBuffer& file, bool withStates);
    bool WriteFile(const char* fileName);

private:
    bool IsTrial() const;
    void ShowNext();
    void PlacePanel(float t);
    void WriteStatistics(qlr::SerializeOutputAdapter& out);
    bool ReadStatistics(qlr::SerializeInputAdapter& in);

    std::map<int32_t, AchievementState> m_states;
    bool m_dirty = false;
    bool m_loaded = false;
    std::string m_profile;
    std::unique_ptr<AchievementPanel> m_panel;
    bool m_panelShown = false;
    int m_panelState = PANEL_IDLE;
    float m_panelPhase = 0.0f;
    std::vector<int32_t> m_pending;
    qlr::Instance* m_script = nullptr;
    std::function<int()> m_version;
};
