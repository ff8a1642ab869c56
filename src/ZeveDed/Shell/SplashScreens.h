// The API module's splash screens, shown at start and at quit: each entry a
// widget layout shown for a timed period with fades in and out, or a video
// played through a cutscene, in the order the game script added them. A
// skippable entry ends when a held key, button or click is let go. Layout
// buttons named "WebLinkButton1" to "WebLinkButton8" open the address their
// layout gives, and "ExitAppButton" ends the program. Times count hundredths
// of a second.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/qlr_widgeteventhandler.h"

class SplashVideo;

namespace qlr {
class IWidgetManager;
class Widget;
} // namespace qlr

struct SplashEntry {
    std::string name;
    std::string cutscene;
    float holdTime = 0.0f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    bool skippable = false;
    bool isVideo = false;
};

class SplashScreens : public qlr::WidgetEventHandler {
public:
    // Starts the desktop's opener with an argument vector (never a shell).
    using Launcher = std::function<void(const std::vector<std::string>&)>;

    explicit SplashScreens(qlr::IWidgetManager* widgets);
    ~SplashScreens() override;

    void AddSplashScreen(const char* layout, float holdTime, float fadeInTime, float fadeOutTime, bool skippable);
    void AddSplashVideo(const char* video, const char* cutscene, float holdTime, float fadeInTime, float fadeOutTime,
                        bool skippable);
    size_t GetCount() const { return m_splashes.size(); }
    const std::vector<SplashEntry>& GetEntries() const { return m_splashes; }
    void Clear();
    // From the index on, the first entry that shows; false when none does.
    bool ShowNextSplash(int from);
    bool ShowSplash(int index);
    // The shown entry's clock, fade and log line.
    void BeginEntry(int index);
    void ReleaseSplash();
    // One step of t seconds with the input's state (a key, button or click
    // held, and whether it is Escape); true when the sequence ended (no
    // further entry shows; the entries are cleared). The overlay goes to
    // GetOverlay.
    bool Update(float seconds, bool pressed, bool escape);
    // The fade overlay of the last step or showing: 1 black, 0 clear.
    float GetOverlay() const { return m_overlay; }
    int GetIndex() const { return m_index; }
    bool IsLastShown() const { return !m_splashes.empty() && m_index == static_cast<int>(m_splashes.size()) - 1; }
    bool LastSkipWasEscape() const { return m_escapePressed; }
    const std::vector<std::string>& GetWebLinks() const { return m_webLinks; }
    qlr::Widget* GetLayout() const { return m_layout; }
    // A button asked to end the program.
    bool ExitRequested() const { return m_exitRequested; }
    void ClearExitRequest() { m_exitRequested = false; }
    void SetLauncher(Launcher launcher) { m_launch = std::move(launcher); }
    // Opens an http or https address through the launcher; false (nothing
    // started) for any other address.
    bool OpenUrl(const std::string& url) const;

    bool OnClick(const qlr::WidgetEventClick& event) override;

private:
    qlr::IWidgetManager* m_widgets;
    std::vector<SplashEntry> m_splashes;
    int m_index = -1;
    float m_time = 0.0f;
    float m_duration = 0.0f;
    qlr::Widget* m_layout = nullptr;
    std::vector<std::string> m_webLinks;
    std::unique_ptr<SplashVideo> m_video;
    bool m_skipKeyHeld = false;
    bool m_escapePressed = false;
    bool m_exitRequested = false;
    float m_overlay = 0.0f;
    Launcher m_launch;
};
