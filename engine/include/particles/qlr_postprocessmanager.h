// The post-process manager module (type 100018): it owns the factories of
// the six effects, makes an effect on the first request for its name and
// keeps the live effects in a set ordered by address (holding no reference:
// an effect leaves the set when its last reference goes). It reads the
// post-process quality level ("postprocess" of the settings element
// "render", 0 to 10, 1 until first read) and hands settings changes and
// shader reloads on to the effects. The engine inserts it; inserting makes
// it the current manager the worlds ask.
#pragma once

#include "common/qlr_containers.h"
#include "world/qlr_postprocessmanagerbase.h"

namespace qlr {

// The highest post-process quality level.
inline constexpr uint PP_SETTINGS_MAX_LEVEL = 10;

class QLR_API PostProcessManager : public PostProcessManagerBase {
    QLR_TYPE_INFO(PostProcessManager, Module, MODULE_POSTPROCESSMANAGER)
public:
    PostProcessManager();
    PostProcessManager(const PostProcessManager&) = delete;
    PostProcessManager& operator=(const PostProcessManager&) = delete;
    // Leaves the effects to whoever holds them: each is only taken out of
    // the set (its manager becomes null).
    ~PostProcessManager() override;

    // The registered effect of that type name (same pointer or equal text,
    // with case) with a reference added, else a new one from the factory of
    // that name, inserted; null when no factory has the name.
    PostProcessEffect* FindOrCreate(CStr name) override;
    // False when the effect has a manager already.
    bool Insert(PostProcessEffect* effect);
    bool Remove(PostProcessEffect* effect) override;
    uint GetRenderSettings() const override { return m_iRenderSettings; }

    void SetCurrent() override;
    void OnInsert(SettingsElement* settingsRoot) override;
    // Reads the level, then asks every effect in the set's order; true when
    // all of them answer true (and with none).
    bool OnChangeSettings(SettingsElement* settingsRoot) override;
    // A shader reload reaches every effect's OnReloadShaders.
    void OnEvent(const Event& event) override;

    uint GetNumEffects() const { return m_Effects.Count(); }
    PostProcessEffect* GetEffect(uint i) const { return i < m_Effects.Count() ? m_Effects[i] : nullptr; }

private:
    Set<PostProcessEffect*> m_Effects;
    uint m_iRenderSettings = 1;
};

} // namespace qlr
