// The video player of cutscenes and splash screens: each video opens its
// own video screen (the picture letterboxed to 16:9 between two black
// bands), which plays the file through the engine's video stream with its
// sound in the videos' sound scene, and goes with the video. While it
// plays the screen is laid out again when the screen's size changes.
// Stopping logs how many pictures the video decoded and how many drawings
// showed one.
#pragma once

#include <memory>
#include <string>

#include "ZeveDed/Shell/VideoPlayer.h"

class VideoScreen;

class VideoScreenPlayer : public VideoPlayer {
public:
    // The sound scene of videos, which the video's load takes.
    static constexpr unsigned SOUND_SCENE = 4;

    VideoScreenPlayer();
    ~VideoScreenPlayer() override;
    VideoScreenPlayer(const VideoScreenPlayer&) = delete;
    VideoScreenPlayer& operator=(const VideoScreenPlayer&) = delete;

    bool Open(const char* file) override;
    bool IsOpen() const override;
    void Start() override;
    void Advance(float seconds) override;
    bool HasEnded() const override;
    void Pause() override;
    void Resume() override;
    void Stop() override;

    // The screen of the open video, else null.
    VideoScreen* GetScreen() const { return m_screen.get(); }

private:
    std::unique_ptr<VideoScreen> m_screen;
    std::string m_file;
    int m_width = 0;
    int m_height = 0;
    bool m_started = false;
    bool m_paused = false;
};
