// Stand-in: a null video player. It opens any file with a name, plays
// nothing and reports its end once a set time (one second) has passed
// while it runs.
#pragma once

#include <string>

#include "ZeveDed/Shell/VideoPlayer.h"

namespace gamestandins {

class StandInVideoPlayer : public VideoPlayer {
public:
    static constexpr float Duration = 1.0f;

    bool Open(const char* file) override;
    bool IsOpen() const override { return !m_file.empty(); }
    void Start() override;
    void Advance(float seconds) override;
    bool HasEnded() const override { return m_elapsed >= Duration; }
    void Pause() override { m_paused = true; }
    void Resume() override { m_paused = false; }
    void Stop() override;

private:
    std::string m_file;
    bool m_running = false;
    bool m_paused = false;
    float m_elapsed = 0.0f;
};

} // namespace gamestandins
