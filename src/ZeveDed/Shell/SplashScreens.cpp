#include "ZeveDed/Shell/SplashScreens.h"

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "ZeveDed/Shell/SplashVideo.h"
#include "core/qlr_logseam.h"
#include "shell/qlr_log.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetsource.h"

extern char** environ;

namespace {

// The desktop's opener, started with its argument vector: no shell reads
// the address.
void SpawnOpener(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        qlr::LogF(3, "Cannot start %s", argv[0]);
}

// The named child of the layout's sources, searched in the whole tree.
const qlr::WidgetSource* FindSource(const qlr::WidgetSource* source, const char* name)
{
    for (; source; source = source->GetSibling()) {
        if (source->GetName() == qlr::CStr(name))
            return source;
        if (const qlr::WidgetSource* found = FindSource(source->GetChildren(), name))
            return found;
    }
    return nullptr;
}

} // namespace

SplashScreens::SplashScreens(qlr::IWidgetManager* widgets) : m_widgets(widgets), m_launch(SpawnOpener) {}

SplashScreens::~SplashScreens()
{
    ReleaseSplash();
}

void SplashScreens::AddSplashScreen(const char* layout, float holdTime, float fadeInTime, float fadeOutTime,
                                    bool skippable)
{
    m_splashes.push_back({layout ? layout : "", "", holdTime, fadeInTime, fadeOutTime, skippable, false});
}

void SplashScreens::AddSplashVideo(const char* video, const char* cutscene, float holdTime, float fadeInTime,
                                   float fadeOutTime, bool skippable)
{
    m_splashes.push_back({video ? video : "", cutscene && *cutscene ? cutscene : "cutscenes/empty.cut", holdTime,
                          fadeInTime, fadeOutTime, skippable, true});
}

void SplashScreens::Clear()
{
    ReleaseSplash();
    m_splashes.clear();
    m_index = -1;
}

bool SplashScreens::ShowNextSplash(int from)
{
    for (int i = std::max(from, 0); i < static_cast<int>(m_splashes.size()); ++i) {
        if (ShowSplash(i))
            return true;
    }
    return false;
}

bool SplashScreens::ShowSplash(int index)
{
    if (index < 0 || index >= static_cast<int>(m_splashes.size()))
        return false;
    const SplashEntry& entry = m_splashes[static_cast<size_t>(index)];
    if (entry.isVideo) {
        // Videos play through a cutscene point of their own.
        ReleaseSplash();
        const GameParts& parts = GetGameParts();
        m_video.reset(parts.createSplashVideo ? parts.createSplashVideo() : nullptr);
        if (!m_video || !m_video->Start(entry.name.c_str(), entry.cutscene.c_str())) {
            m_video.reset();
            qlr::LogF(3, "Splash video '%s' cannot play", entry.name.c_str());
            return false;
        }
        BeginEntry(index);
        return true;
    }
    qlr::WidgetSource* source = LoadLayoutFile(m_widgets, entry.name.c_str());
    if (!source)
        return false;
    ReleaseSplash();
    m_layout = m_widgets->CreateWidgets(source, nullptr);
    if (!m_layout) {
        delete source;
        return false;
    }
    m_layout->SetHandler(this);
    m_widgets->AddChild(m_layout);
    m_webLinks.clear();
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "WebLinkButton%i", i);
        qlr::Widget* button = m_layout->FindAnyWidget(qlr::CStr(name));
        const qlr::WidgetSource* child = FindSource(source, name);
        if (!button || !child)
            continue;
        const char* text = child->GetStringDef("text", qlr::CStr("")).cstr();
        if (!text || !*text)
            continue;
        m_webLinks.emplace_back(text);
        button->SetHandler(this);
        button->SetUserID(static_cast<unsigned>(m_webLinks.size() - 1));
        if (auto* b = qlr::ButtonWidget::SafeCast(button))
            b->SetText(qlr::CStr(""));
    }
    delete source;
    BeginEntry(index);
    return true;
}

void SplashScreens::BeginEntry(int index)
{
    const SplashEntry& entry = m_splashes[static_cast<size_t>(index)];
    m_index = index;
    m_time = 0.0f;
    m_duration = entry.fadeInTime + entry.holdTime + entry.fadeOutTime;
    m_overlay = entry.fadeInTime > 0.0f ? 1.0f : 0.0f;
    qlr::LogSeamF(0, "Splash shown: %s", entry.name.c_str());
}

void SplashScreens::ReleaseSplash()
{
    if (m_video) {
        m_video->Stop();
        m_video.reset();
    }
    if (m_layout) {
        m_widgets->RemoveChild(m_layout);
        m_layout->DestroyWithChildren();
        m_layout = nullptr;
    }
}

bool SplashScreens::Update(float seconds, bool pressed, bool escape)
{
    if (m_index < 0 || m_index >= static_cast<int>(m_splashes.size())) {
        Clear();
        return true;
    }
    const SplashEntry entry = m_splashes[static_cast<size_t>(m_index)];
    float overlay = 0.0f;
    bool done = false;
    if (entry.isVideo && m_duration <= 0.0f) {
        // A video without times lasts as long as its cutscene.
        if (!m_video || !m_video->Update(seconds)) {
            done = true;
            qlr::LogSeamF(0, "Splash video ended: %s", entry.name.c_str());
        }
    } else {
        if (m_video)
            m_video->Update(seconds);
        m_time += seconds * 100.0f;
        if (m_time >= m_duration) {
            m_time = m_duration;
            done = true;
        }
    }
    if (entry.fadeInTime > 0.0f && m_time <= entry.fadeInTime)
        overlay = 1.0f - std::clamp(m_time / entry.fadeInTime, 0.0f, 1.0f);
    else if (entry.fadeOutTime > 0.0f && m_time > m_duration - entry.fadeOutTime)
        overlay = std::clamp((m_time - (m_duration - entry.fadeOutTime)) / entry.fadeOutTime, 0.0f, 1.0f);
    if (entry.skippable) {
        if (!m_skipKeyHeld && pressed) {
            m_skipKeyHeld = true;
            m_escapePressed = escape;
        } else if (m_skipKeyHeld && !pressed) {
            // A skip takes effect on the release.
            m_skipKeyHeld = false;
            overlay = 1.0f;
            done = true;
            qlr::LogSeamF(0, "Splash skipped: %s", entry.name.c_str());
        }
    }
    m_overlay = overlay;
    if (!done)
        return false;
    ReleaseSplash();
    if (ShowNextSplash(m_index + 1))
        return false;
    Clear();
    return true;
}

bool SplashScreens::OpenUrl(const std::string& url) const
{
    const bool web = strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
    if (!web || url.find_first_of(" \t\r\n") != std::string::npos) {
        qlr::LogF(3, "Web link '%s' is no web address", url.c_str());
        return false;
    }
    if (m_launch)
        m_launch({"xdg-open", url});
    return true;
}

bool SplashScreens::OnClick(const qlr::WidgetEventClick& event)
{
    qlr::Widget* widget = event.m_pWidget;
    if (!qlr::ButtonWidget::SafeCast(widget))
        return true;
    if (widget->GetName() == qlr::CStr("ExitAppButton")) {
        m_exitRequested = true;
    } else if (widget->GetUserID() < m_webLinks.size() &&
               std::string(widget->GetName().cstr()).rfind("WebLinkButton", 0) == 0) {
        m_exitRequested = true;
        OpenUrl(m_webLinks[widget->GetUserID()]);
    }
    return true;
}
