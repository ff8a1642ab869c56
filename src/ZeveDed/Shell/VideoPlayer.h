// A video player: opens a video file, starts it, reports when it has ended,
// pauses, resumes and stops. Advance passes the frame's time in seconds.
#pragma once

class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    virtual bool Open(const char* file) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Start() = 0;
    virtual void Advance(float seconds) = 0;
    virtual bool HasEnded() const = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
};
