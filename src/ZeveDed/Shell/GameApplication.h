// What the shell's modules ask of the API module above them: a quit, the
// loading state of the frame state machine after a loaded game, the
// application's focus following the engine's pause, and the game mode word.
// The API module implements it and publishes itself when it is created.
#pragma once

#include <string>
#include <vector>

class SplashScreens;

class GameApplication {
public:
    virtual ~GameApplication() = default;
    virtual void RequestQuit() = 0;
    // A quit that ends the program as a failed run.
    virtual void RequestQuitOnFailure() { RequestQuit(); }
    // The frame shows the loading animation until the textures are in.
    virtual void BeginLoadingState() = 0;
    virtual void OnActivate(bool active) = 0;
    // Each sound scene's listener follows its world's listener camera, and
    // every scene's sounds are updated.
    virtual void UpdateSoundListeners() {}
    // "full", "preview" or "beta".
    virtual const char* GetGameMode() const = 0;
    // Whether the program runs without a screen.
    virtual bool IsHeadless() const { return false; }
    // Whether any key, mouse or controller button is held.
    virtual bool IsAnyInputPressed() { return false; }
    // Goes to the quit splash screens; false when they cannot be shown.
    virtual bool ShowQuitSplashScreens() { return false; }
    // Whether the command line asked to skip the splash screens.
    virtual bool SkipsSplash() const { return false; }
    // Calls the script function of that name; false when it cannot.
    virtual bool CallScript(const char*) { return false; }
    // A volume factor (0 the application's focus, 1 the credits' fade).
    virtual void SetVolume(int, float) {}
    // The frame state (5 running) and the splash screens' pointer (18 none,
    // 0 the arrow over the last quit splash).
    virtual int GetFrameState() const { return 5; }
    virtual int GetSplashPointer() const { return 18; }
    // The splash entries the scripts add; null without them.
    virtual SplashScreens* GetSplashScreens() { return nullptr; }
    // The start splash screens; false when none shows.
    virtual bool InitStartGameSplashScreens() { return false; }
    // The loading animation, which nests.
    virtual void BeginLoadingAnimation() {}
    virtual void EndLoadingAnimation() {}
    virtual void UpdateLoadingAnimation(float) {}
    // Draws one frame at once.
    virtual void RenderFrame() {}
    // Draws one frame while a world loads or goes (as often as the load's
    // progress is reported, which its wall time decides): a whole frame,
    // unless the run keeps its frames in step whatever the machine's speed.
    virtual void RenderLoadingFrame() { RenderFrame(); }
    // The text under the loading animation.
    virtual void SetLoadingText(const char*) {}
    // Draws the screen once without a frame of the game (inside the
    // renderer's scene when one is open), as a screen change shows at once.
    virtual void RenderScreenOnly() {}
    // The profiles below the profile root: their names, a new one, the
    // deletion of one with its whole folder, and the switch to one (the
    // engine's sign-in event). Names that break the profile-name rule are
    // refused.
    virtual std::vector<std::string> ListProfiles() { return {}; }
    virtual bool CreateProfile(const std::string&) { return false; }
    virtual bool DeleteProfile(const std::string&) { return false; }
    virtual void SwitchProfile(const std::string&) {}
};

// The API module; null while none exists.
GameApplication* GetGameApplication();
void SetGameApplication(GameApplication* application);
