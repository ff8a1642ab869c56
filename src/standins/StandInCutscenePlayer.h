// Stand-in: the cutscenes without playback. A cutscene point starts (and
// counts as running until it or every cutscene is stopped); the other
// orders are recorded.
#pragma once

#include "ZeveDed/Shell/CutscenePlayer.h"

namespace gamestandins {

class StandInCutscenePlayer : public CutscenePlayer {
public:
    bool StartLooped(qlr::Entity* point) override;
    void Stop(qlr::Entity* point) override;
    void StopAll() override;
    void InitPoints(qlr::BaseWorld* world) override;
    bool IsRunning() const override { return m_playing != nullptr; }

private:
    qlr::Entity* m_playing = nullptr;
};

} // namespace gamestandins
