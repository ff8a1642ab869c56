// The time warp's answers from the game: the game object for its constant,
// the controlled player with its carrier, the load in progress, the
// campaign's time-warp events and the islands by number; the UI manager for
// the live feed (its picture, its visibility after a warp), the widget
// manager and the menus; the current sound system for
// the sounds of "sounds/timewarp.sset"; the material system for the
// smart-gamma material of the map.
#pragma once

#include "ZeveDed/HUD/TimeWarpHost.h"

namespace qlr {
class XSoundset;
}

namespace frontend {

class GameTimeWarpHost : public TimeWarpHost {
public:
    static constexpr int MAX_FACTOR_CONSTANT = 3246;
    static constexpr const char* SOUND_SET = "sounds/timewarp.sset";
    static constexpr const char* EFFECT_MATERIAL = "postprocess/smartgamma_map";

    GameTimeWarpHost();
    ~GameTimeWarpHost() override;
    GameTimeWarpHost(const GameTimeWarpHost&) = delete;
    GameTimeWarpHost& operator=(const GameTimeWarpHost&) = delete;

    float GetMaxFactor() const override;
    bool IsLoadingGame() const override;
    bool IsCarrierRoaming() const override;
    bool ShowsPadHint() const override;
    void OnEnterTimeWarp(int fromIsland, int toIsland) override;
    void OnLeaveTimeWarp(int fromIsland, int toIsland) override;
    void OnWarpEnded() override;
    bool GetFeedRect(qlr::Rect2D& rect) const override;
    unsigned PlaySound(const char* id, unsigned flags, qlr::XSoundSource* source) override;
    void StopSound(unsigned handle) override;
    void EndSounds(qlr::XSoundSource* source) override;
    qlr::IWidgetManager* GetWidgets() const override;
    qlr::Material* FindEffectMaterial() override;

private:
    qlr::XSoundset* m_sounds = nullptr;
};

} // namespace frontend
