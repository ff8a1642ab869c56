// A widget that plays a video: it opens the file through a video stream,
// keeps the pictures in two sets of textures (one RGB texture, or the Y, U
// and V planes) so that one is drawn while the other is decoded into, plays
// the video's sound through the sound system, paces the decoding to its
// clock, and loops or unloads at the end. It draws with the image flags.
#pragma once
#include "common/qlr_strings.h"
#include "widgets/qlr_widget.h"

namespace qlr {

class Texture;
class VFile;
class VideoClock;
class VideoInputStream;
class XAudioDataSource;

enum VideoCommand : int {
    VP_PLAY = 0,
    VP_STOP = 1,
    VP_REWIND = 2,
    VP_POSITION = 3,
    VP_REPEAT = 4,
    VP_ISPLAYING = 5,
};

class QLR_API VideoWidget : public Widget {
    QLR_TYPE_INFO(VideoWidget, Widget, WIDGETTYPE_VIDEOWIDGET)
public:
    static constexpr uint CLASS_TYPE_ID = 3007;
    static constexpr uint TEXTURE_FLAGS = 0xD9;
    // The 8-bit luminance format of the Y, U and V planes.
    static constexpr uint PLANE_FORMAT = 50;
    // Pacing: the widget sleeps when the next picture is due later than
    // this many milliseconds ahead.
    static constexpr double PACING_SLACK = 10.0;

    VideoWidget() = default;
    ~VideoWidget() override;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    void InitFromSource(const WidgetSource* source) override;

    // Loads the file of that name with the extension "wmv", stopped; its
    // sound (when it has one and the shader "default_video" exists) plays
    // in the scene. False when the file or its stream cannot be read, or
    // its picture has no format the widget shows.
    bool LoadVideo(const char* name, uint scene);
    // A VideoCommand; VP_POSITION and VP_ISPLAYING answer, the rest 0.
    int Play(int command);

    // The clock and sleep of the pacing; null for the engine's.
    void SetClock(VideoClock* clock) { m_pClock = clock; }

    bool IsPlaying() const { return m_bPlaying; }
    bool IsLoaded() const { return m_pStream != nullptr; }
    bool IsLooping() const { return m_bLoop; }
    uint GetSound() const { return m_iSound; }
    XAudioDataSource* GetAudioSource() const { return m_pAudio; }
    Texture* GetPicture(uint set, uint plane) const { return set < 2 && plane < 3 ? m_Sets[set][plane] : nullptr; }
    int GetCurrentSet() const { return m_iCurrentSet; }
    float GetTime() const { return m_fTime; }
    uint GetPixelFormat() const { return m_iFormat; }
    // Since the last LoadVideo: the pictures the stream decoded (the first,
    // at loading, included) and the drawings that showed one.
    uint GetFramesDecoded() const { return m_iFramesDecoded; }
    uint GetFramesDrawn() const { return m_iFramesDrawn; }

protected:
    // Advances playback by the time slice (milliseconds).
    void UpdateFrame(float timeSlice);
    // The Y, U and V planes over the widget, or black without them.
    void RenderVideoImage(Texture* const* planes, const Vector2* corners, const DrawContext& ctx);

private:
    VideoClock& Clock() const;
    void ReleaseTextures();
    void DestroyStream();
    // Ends the sound, releases the audio source and closes the file.
    void ReleaseMedia();

    VideoInputStream* m_pStream = nullptr;
    XAudioDataSource* m_pAudio = nullptr;
    uint m_iSound = 0;
    VFile* m_pFile = nullptr;
    Texture* m_Sets[2][3] = {};
    int m_iCurrentSet = 0;
    float m_fTime = 0.0f;
    bool m_bLoop = false;
    bool m_bPlaying = false;
    uint m_iFormat = 0;
    uint m_iFramesDecoded = 0;
    uint m_iFramesDrawn = 0;
    VideoClock* m_pClock = nullptr;
};

} // namespace qlr
