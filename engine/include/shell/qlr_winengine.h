// The engine for a desktop window: it loads the settings document from the
// profile folder, opens the window (headless here) with its message
// procedure, sets the video mode and creates the standard modules (renderer,
// input, materials and their classes, resources, decals, particles,
// post-processing, sound), and records video.
#pragma once
#include "shell/qlr_engine.h"

namespace plat {
class Window;
}

namespace qlr {

class VideoRecorder;

// Windows virtual-key codes of the keys the game asks about.
struct QLR_API SysKey {
    static int SPACE, ESC, Fn, UP, DOWN, LEFT, RIGHT, LSHIFT, RSHIFT, LCTRL, RCTRL, LALT, RALT, LSUPER, RSUPER, TAB,
        ENTER, BACKSPACE, INSERT, DEL, PAGEUP, PAGEDOWN, HOME, END, KP_n, KP_DIVIDE, KP_MULTIPLY, KP_SUBTRACT,
        KP_ADD, KP_DECIMAL, KP_NUM_LOCK, SCROLL_LOCK, MENU, KP_EQUAL, KP_ENTER, CAPS_LOCK, PAUSE;
};

class QLR_API WinEngine : public Engine {
public:
    static constexpr uint NUM_MATERIAL_CLASSES = 38;
    static const char* const MATERIAL_CLASSES[NUM_MATERIAL_CLASSES];
    // Multisample type of each "fsaa" value 0 to 16.
    static const uint FSAA_TYPES[17];
    static constexpr uint RESOURCE_BUDGET_MS = 15;
    static constexpr int CLIENT_WIDTH = 640;
    static constexpr int CLIENT_HEIGHT = 480;

    WinEngine(CStr name, CStr commandLine, void* instance, bool materialFlag);

    uint Create(void* window, CStr settingsFile, CStr profileFolder) override;
    int Create(uint adapter, uint width, uint height, bool windowed) override;
    bool Resize(uint width, uint height, uint refresh, bool windowed, bool vsync) override;
    void Input(uint devices) override;
    int UpdateFrame(bool framed) override;
    void ShowWindow() override;
    void* GetWindow() override { return m_pWindow; }
    void Destroy() override;
    void SaveSettings() override;
    uint OpenVideo(void* surface, CStr name) override;
    uint OpenVideo(void* surface, CStr name, CStr codec, uint flags, float frameRate) override;
    void CloseVideo() override;
    void AppendVideoFrame(double time) override;

    // A mode index of the adapter for that size, or -1.
    int FindBestMode(uint adapter, uint width, uint height, bool windowed);
    intptr_t MsgProc(plat::Window* window, uint message, uintptr_t wParam, intptr_t lParam);
    // Delivers the window's queued messages to the message procedure.
    void PumpMessages();

    bool IsWindowed() const { return m_bWindowed; }
    void* GetInstance() const { return m_pInstance; }
    VideoRecorder* GetVideoRecorder() const { return static_cast<VideoRecorder*>(m_pVideoRecorder); }

private:
    bool LoadSettings(CStr settingsFile);
    // Moves a settings file that does not load into a backup in the profile
    // folder; false when that cannot be done.
    bool BackUpSettings(const char* path);
    void FitClientArea(int width, int height);
    bool IsOwnWindow() const { return m_pWindow && m_pWindow != m_pExternalWindow; }

    plat::Window* m_pWindow = nullptr;
    plat::Window* m_pExternalWindow = nullptr;
    bool m_bWindowed = true;
    bool m_bMaterialFlag = false;
    void* m_pInstance = nullptr;
};

// Gives back every cached block: flushes the memory manager completely and
// empties the small-block allocator. Also done when the library is unloaded.
QLR_API void DumpMemory();

// Creates the engine, which becomes the current one; null when memory is
// exhausted.
QLR_API WinEngine* CreateWinEngine(CStr name, CStr commandLine, void* instance, bool materialFlag);

} // namespace qlr
