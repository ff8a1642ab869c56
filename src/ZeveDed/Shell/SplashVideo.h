// A splash screen's video, played through a cutscene point of its own: the
// video file and the cutscene file that carries it. The game's parts make
// it (GameParts::createSplashVideo).
#pragma once

class SplashVideo {
public:
    virtual ~SplashVideo() = default;
    // False when the cutscene cannot start (nothing stays).
    virtual bool Start(const char* video, const char* cutscene) = 0;
    // Advances by t seconds; false once the video and its cutscene ended.
    virtual bool Update(float seconds) = 0;
    // Stops whatever plays and releases the point.
    virtual void Stop() = 0;
};
