#include "widgets/qlr_videowidget.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/qlr_logseam.h"
#include "files/qlr_vfile.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "sound/qlr_wmvstream.h"
#include "sound/qlr_xaudiodatasource.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsystem.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_videoclock.h"
#include "widgets/qlr_videowidgetclass.h"
#include "widgets/qlr_widgetsource.h"

namespace qlr {

namespace {

// The chroma planes' size for a picture format: half of each side, but the
// full width for format 3 and the full height for format 5.
std::pair<uint, uint> ChromaSize(uint format, uint width, uint height)
{
    const uint w = format == 3 ? width : (width + 1) / 2;
    const uint h = format == 5 ? height : (height + 1) / 2;
    return {w ? w : 1, h ? h : 1};
}

// The name with its extension (after the last dot of its last part)
// replaced by "wmv", or "wmv" appended after a dot.
String VideoFileName(const char* name)
{
    String file(name);
    const char* text = file.cstr();
    const char* dot = std::strrchr(text, '.');
    const char* slash = std::strrchr(text, '/');
    const char* backslash = std::strrchr(text, '\\');
    if (backslash > slash)
        slash = backslash;
    if (dot && (!slash || dot > slash))
        file.Assign(text, static_cast<uint>(dot - text));
    file += ".wmv";
    return file;
}

} // namespace

VideoWidget::~VideoWidget()
{
    if (g_pRender)
        g_pRender->SkipNextPresent();
    ReleaseTextures();
    DestroyStream();
    ReleaseMedia();
}

VideoClock& VideoWidget::Clock() const
{
    return m_pClock ? *m_pClock : VideoClock::Engine();
}

void VideoWidget::ReleaseTextures()
{
    for (auto& set : m_Sets) {
        for (Texture*& texture : set) {
            if (texture)
                texture->Release();
            texture = nullptr;
        }
    }
}

void VideoWidget::DestroyStream()
{
    delete m_pStream;
    m_pStream = nullptr;
}

void VideoWidget::ReleaseMedia()
{
    if (m_iSound && m_iSound != 0xFFFFFFFFu) {
        if (XSoundSystem* sound = XSoundSystem::GetCurrent())
            sound->EndSound(m_iSound);
    }
    m_iSound = 0;
    if (m_pAudio)
        m_pAudio->Release();
    m_pAudio = nullptr;
    if (m_pFile)
        m_pFile->Close();
    m_pFile = nullptr;
}

bool VideoWidget::LoadVideo(const char* name, uint scene)
{
    ReleaseTextures();
    DestroyStream();
    // A video loaded before lets go of its sound and its file too.
    ReleaseMedia();
    m_bPlaying = false;
    m_iFormat = 0;
    m_iFramesDecoded = m_iFramesDrawn = 0;
    if (!name)
        return false;
    const String file = VideoFileName(name);
    m_pFile = OpenPlainFile(file.cstr(), FILEMODE_READ);
    if (!m_pFile)
        return false;
    auto* stream = new WMVStream();
    if (!stream->Open(m_pFile)) {
        LogSeamF(4, "Can't load video stream %s", name);
        delete stream;
        m_pFile->Close();
        m_pFile = nullptr;
        return false;
    }
    m_pStream = stream;
    AudioStreamInfo audio;
    XSoundSystem* sound = XSoundSystem::GetCurrent();
    if (sound && m_pStream->GetAudioInfo(&audio)) {
        if (XSoundShader* shader = sound->GetShader(CStr("default_video"), 0)) {
            m_pAudio = m_pStream->CreateAudioDataSource();
            if (m_pAudio)
                m_iSound = sound->PlayFromSource(scene, shader, 0, nullptr, m_pAudio);
            shader->Release();
        }
    }
    VideoStreamInfo info;
    if (!m_pStream->GetVideoInfo(&info) || info.pixelFormat == 0)
        return false;
    m_iFormat = info.pixelFormat;
    auto* renderer = static_cast<IRenderer*>(g_pRender);
    const uint width = static_cast<uint>(info.width), height = static_cast<uint>(info.height);
    for (auto& set : m_Sets) {
        if (!renderer)
            break;
        if (m_iFormat == 1 || m_iFormat == 2) {
            set[0] = renderer->CreateTexture(CStr(""), width, height, TEXTURE_FLAGS);
            if (set[0])
                set[0]->FillColor(0u, 0, 0, width, height);
            continue;
        }
        const auto [cw, ch] = ChromaSize(m_iFormat, width, height);
        set[0] = renderer->CreateTextureWithFormat(CStr(""), width, height, PLANE_FORMAT, TEXTURE_FLAGS, 0);
        set[1] = renderer->CreateTextureWithFormat(CStr(""), cw, ch, PLANE_FORMAT, TEXTURE_FLAGS, 0);
        set[2] = renderer->CreateTextureWithFormat(CStr(""), cw, ch, PLANE_FORMAT, TEXTURE_FLAGS, 0);
        const float fills[3] = {0.0625f, 0.5f, 0.5f};
        for (uint plane = 0; plane < 3; ++plane) {
            if (set[plane])
                set[plane]->FillColor(FColor{fills[plane], fills[plane], fills[plane], fills[plane]}, 0, 0,
                                      set[plane]->GetWidth(), set[plane]->GetHeight());
        }
    }
    m_fTime = 0.0f;
    m_iCurrentSet = 0;
    double current = 0.0;
    if (m_pStream->Play(m_pFile, m_Sets[1], m_pAudio, 0.0, current) == VIDEO_FRAME)
        ++m_iFramesDecoded;
    m_bPlaying = false;
    return true;
}

int VideoWidget::Play(int command)
{
    XSoundSystem* sound = XSoundSystem::GetCurrent();
    const bool haveSound = sound && m_iSound && m_iSound != 0xFFFFFFFFu;
    switch (command) {
    case VP_PLAY:
        m_bPlaying = true;
        if (m_pStream)
            m_pStream->Play();
        if (haveSound && sound->IsStopped(m_iSound))
            sound->StartSound(m_iSound);
        return 0;
    case VP_STOP:
        m_bPlaying = false;
        if (m_pStream)
            m_pStream->Stop();
        if (haveSound)
            sound->StopSound(m_iSound, 0);
        return 0;
    case VP_REWIND:
        m_fTime = static_cast<float>(Clock().GetTime());
        return 0;
    case VP_POSITION:
        return static_cast<int>(Clock().GetTime() - m_fTime);
    case VP_REPEAT:
        m_bLoop = true;
        return 0;
    case VP_ISPLAYING:
        return m_bPlaying ? 1 : 0;
    default:
        return 0;
    }
}

void VideoWidget::UpdateFrame(float timeSlice)
{
    if (!m_bPlaying)
        return;
    if (!m_pStream) {
        m_bPlaying = false;
        return;
    }
    m_fTime += timeSlice;
    double next = 0.0;
    const VideoPlayResult result = m_pStream->Play(m_pFile, m_Sets[m_iCurrentSet], m_pAudio, m_fTime, next);
    if (result == VIDEO_FRAME) {
        m_iCurrentSet ^= 1;
        ++m_iFramesDecoded;
    }
    if (next - m_fTime > PACING_SLACK)
        Clock().Sleep(static_cast<uint>(next - m_fTime - PACING_SLACK));
    if (result != VIDEO_END)
        return;
    if (m_bLoop && m_pFile) {
        m_pFile->Seek(0, SEEK_FROM_START);
        m_pStream->Open(m_pFile);
        m_fTime = 0.0f;
        return;
    }
    // The sound plays out what the stream gave it, its last part too.
    if (m_pAudio)
        m_pAudio->Finish();
    DestroyStream();
    ReleaseTextures();
    m_bPlaying = false;
}

void VideoWidget::Render(const DrawContext& ctx)
{
    UpdateFrame(static_cast<float>(Clock().GetTimeSlice()));
    if (!m_pStream)
        return;
    ++m_iFramesDrawn;
    if (m_iFormat == 1 || m_iFormat == 2)
        RenderImage(m_Sets[m_iCurrentSet][0], nullptr, ctx);
    else
        RenderVideoImage(m_Sets[m_iCurrentSet], nullptr, ctx);
}

void VideoWidget::RenderVideoImage(Texture* const* planes, const Vector2*, const DrawContext& ctx)
{
    if (!planes[0] || !planes[1] || !planes[2]) {
        DrawContext black = ctx;
        black.colour = 0xFF000000u;
        RenderImage(nullptr, nullptr, black);
        return;
    }
    if (IWidgetManager* manager = GetManager())
        manager->SetCommonStates();
    const uint flags = GetFlags();
    for (uint stage = 0; stage < 3; ++stage)
        SetSampler(stage, !(flags & WF_NOFILTER), false);
    if (g_pRender) {
        for (uint stage = 0; stage < 3; ++stage)
            g_pRender->SetTexture(stage, planes[stage]);
        const float halfTexels[4] = {0.5f / float(planes[0]->GetWidth()), 0.5f / float(planes[0]->GetHeight()),
                                     0.5f / float(planes[1]->GetWidth()), 0.5f / float(planes[1]->GetHeight())};
        g_pRender->SetPixelShaderConstantF(5, halfTexels, 1);
    }
    SetYUVRenderMode((flags & WF_ADDITIVE) ? RENDERMODE_ADDITIVE
                     : (flags & WF_BLEND)  ? RENDERMODE_BLEND
                                           : RENDERMODE_OPAQUE);
    const Rect2D& pr = GetPhysicalRect();
    const float x0 = std::floor(pr.x), y0 = std::floor(pr.y);
    const float x1 = std::floor(pr.x + pr.width), y1 = std::floor(pr.y + pr.height);
    float ub = 1.0f, vb = 1.0f;
    if (!(flags & WF_STRETCH)) {
        ub = GetRect().width / float(planes[0]->GetWidth());
        vb = GetRect().height / float(planes[0]->GetHeight());
    }
    float ua = 0.0f, va = 0.0f;
    if (flags & WF_FLIPU)
        std::swap(ua, ub);
    if (flags & WF_FLIPV)
        std::swap(va, vb);
    Draw(ImageQuad{x0, y0, x1, y1, ua, va, ub, vb, ctx.colour});
}

void VideoWidget::InitFromSource(const WidgetSource* source)
{
    Widget::InitFromSource(source);
    SetFlags(ImageWidget::FlagsFromSource(source, VideoWidgetClass::FLAGS), false);
    const CStr video = source->GetStringDef(VideoWidgetClass::VIDEO, CStr(""));
    if (video.cstr() && *video.cstr())
        LoadVideo(video.cstr(), 0);
}

} // namespace qlr
