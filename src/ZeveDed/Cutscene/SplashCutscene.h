// A splash screen's video: a cutscene point made through
// the script class "CutscenePoint" with the cutscene and the video, started
// as an ingame cutscene outside the session's rules, loaded at once and
// stepped by the splash screens until its video and cutscene ended.
#pragma once

#include "ZeveDed/Shell/SplashVideo.h"

namespace game {
class CutscenePoint;
}

class SplashCutscene : public SplashVideo {
public:
    ~SplashCutscene() override;
    bool Start(const char* video, const char* cutscene) override;
    bool Update(float seconds) override;
    void Stop() override;

private:
    game::CutscenePoint* m_point = nullptr;
};
