// Stand-in: the cutscenes without playback. A cutscene point starts (and
// counts as running until it or every cutscene is stopped); the other
// orders are recorded.
#pragma once

#include <vector>

#include "ZeveDed/Shell/CutscenePlayer.h"

namespace gamestandins {

class StandInCutscenePlayer : public CutscenePlayer {
public:
    bool StartLooped(qlr::Entity* point) override;
    void Stop(qlr::Entity* point) override;
    void StopAll() override;
    void InitPoints(qlr::BaseWorld* world) override;
    bool IsRunning() const override { return m_playing != nullptr; }
    // The current cutscene and the ids of the playing ones, as a test
    // sets them.
    bool HasCurrent() const override { return m_current; }
    int GetCurrentPlayId() const override { return m_current ? m_currentId : 0; }
    qlr::BaseWorld* GetCurrentWorld() const override { return m_current ? m_currentWorld : nullptr; }
    bool IsCurrentFinished() const override { return m_currentFinished; }
    bool IsPlayingId(int id) const override
    {
        for (int playing : m_playingIds)
            if (playing == id)
                return true;
        return false;
    }
    bool m_current = false;
    int m_currentId = 0;
    qlr::BaseWorld* m_currentWorld = nullptr;
    bool m_currentFinished = false;
    std::vector<int> m_playingIds;

private:
    qlr::Entity* m_playing = nullptr;
};

} // namespace gamestandins
