// What the time warp asks of the game: the maximum speed factor, whether a
// saved game is being loaded, the controlled player's carrier-roaming
// switch, whether the pad hint may show (the pad preferred, no main menu,
// no overlay screen), the campaign's calls as a warp begins and ends (with
// the voyage's islands by area number, -1 for none), the live feed told
// that a warp has ended, the rectangle of the live feed's picture, the
// sounds of the warp's sound set and the widget manager its screen lives
// in.
#pragma once

#include "math/qlr_rect2d.h"

namespace qlr {
class IWidgetManager;
class Material;
class XSoundSource;
} // namespace qlr

class TimeWarpHost {
public:
    virtual ~TimeWarpHost() = default;
    virtual float GetMaxFactor() const = 0;
    virtual bool IsLoadingGame() const = 0;
    virtual bool IsCarrierRoaming() const = 0;
    virtual bool ShowsPadHint() const = 0;
    // "OnEnterTimeWarp", and the controlled player's carrier told that the
    // warp has begun.
    virtual void OnEnterTimeWarp(int fromIsland, int toIsland) = 0;
    virtual void OnLeaveTimeWarp(int fromIsland, int toIsland) = 0;
    // The slow-down is over: the live feed shows its picture again.
    virtual void OnWarpEnded() {}
    // False without a live feed.
    virtual bool GetFeedRect(qlr::Rect2D& rect) const = 0;
    // A sound of "sounds/timewarp.sset" played from the source with the
    // flags; answers its handle (0 when none plays).
    virtual unsigned PlaySound(const char* id, unsigned flags, qlr::XSoundSource* source) = 0;
    virtual void StopSound(unsigned handle) = 0;
    // Every sound of the source ended.
    virtual void EndSounds(qlr::XSoundSource* source) = 0;
    // Null without a widget manager (the warp then has no screen).
    virtual qlr::IWidgetManager* GetWidgets() const = 0;
    // The smart-gamma material the warp's effect drives ("postprocess/
    // smartgamma_map"), a reference the caller releases; null without one.
    virtual qlr::Material* FindEffectMaterial() = 0;
};
