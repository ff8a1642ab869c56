// The video player of cutscenes and splash screens: a video widget over the
// whole screen, above the other widgets, that plays the file through the
// engine's video stream; its sound, when the video has one and the sound
// shader "default_video" exists, plays in the video's sound scene. The
// widget takes its time from the engine's frames as it is drawn, so
// Advance has nothing to add. When the player stops it logs how many
// pictures the video decoded and how many drawings showed one.
#pragma once

#include <string>

#include "ZeveDed/Shell/VideoPlayer.h"

namespace qlr {
class VideoWidget;
}

class VideoWidgetPlayer : public VideoPlayer {
public:
    // The sound scene of videos.
    static constexpr unsigned SOUND_SCENE = 4;
    // Above the layouts' widgets.
    static constexpr int SORT = 1000;

    VideoWidgetPlayer() = default;
    ~VideoWidgetPlayer() override;
    VideoWidgetPlayer(const VideoWidgetPlayer&) = delete;
    VideoWidgetPlayer& operator=(const VideoWidgetPlayer&) = delete;

    bool Open(const char* file) override;
    bool IsOpen() const override;
    void Start() override;
    void Advance(float seconds) override;
    bool HasEnded() const override;
    void Pause() override;
    void Resume() override;
    void Stop() override;

    // The widget while it lives, else null.
    qlr::VideoWidget* GetWidget() const;

private:
    qlr::VideoWidget* m_widget = nullptr;
    std::string m_file;
    bool m_started = false;
    bool m_paused = false;
};
