// What the main loop asks of the session object: the start's world
// request, the running frame with its time slice, the worlds it draws, the
// loading screen's steps, the screen's size, the cutscenes paused with the
// application's focus, the end of the run and its closing report.
#pragma once

namespace qlr {
class BaseWorld;
class Instance;
} // namespace qlr

class SessionFrame {
public:
    virtual ~SessionFrame() = default;

    // The world requests: one pending, taking it up (false when it fails),
    // and a request for a world by name (fromStart: the program's start
    // named it).
    virtual bool HasWorldRequest() = 0;
    virtual bool ProcessWorldRequest() = 0;
    virtual void RequestWorld(const char* world, bool fromStart) = 0;

    // The running frame.
    virtual bool HasActionWorld() = 0;
    virtual void MakeActionWorldCurrent() = 0;
    virtual bool IsWorldActive() = 0;
    // One frame of the shown game: worlds, session update, the debug
    // manager's step. Answers the game object's time slice (seconds).
    virtual void UpdateFrame(double engineSliceSeconds, double engineTime) = 0;
    virtual double GetTimeSlice() = 0;
    // The time slice of the action world, else of the menu world; 0 with
    // neither.
    virtual double GetWorldTimeSlice() { return 0.0; }
    // The game object's script instance (its "OnUpdate" follows each
    // running frame); null without one.
    virtual qlr::Instance* GetScript() const { return nullptr; }
    // The game's world (where the session's entities live), the carrier's
    // control room and the main menu's world; null while they are not
    // loaded.
    virtual qlr::BaseWorld* GetGameWorld() const { return nullptr; }
    virtual qlr::BaseWorld* GetBridgeWorld() const { return nullptr; }
    virtual qlr::BaseWorld* GetMenuWorld() const { return nullptr; }

    // The screen's new size.
    virtual void OnResize(unsigned, unsigned) {}
    // Which worlds draw, decided again (the loading screen shown or
    // hidden); a step of the loading animation (hundredths of a second).
    virtual void UpdateWorldRendering() {}
    virtual void AdvanceLoadingStep(float) {}
    // The fade-in from black over a duration in hundredths of a second.
    virtual void FadeIn(float) {}
    // Cutscenes: whether one plays, and pausing or resuming them all (the
    // application losing or regaining the focus).
    virtual bool IsCutsceneRunning() { return false; }
    virtual void PauseCutscenes(bool) {}

    // The steps of leaving a game, which the main loop runs too at the end
    // of the run: the worlds destroyed, the session's state cleared and the
    // session set back.
    virtual void DestroyWorld() = 0;
    virtual bool ClearSessionState() = 0;
    virtual bool ResetSession() = 0;
    // For the run's closing report: the action world's file name (empty
    // without one) and how many frames the game ran.
    virtual const char* GetActionWorldName() const { return ""; }
    virtual unsigned GetFrameCount() const { return 0; }
    // The session frame's own time in milliseconds: mean and slowest.
    virtual double GetMeanFrameMs() const { return 0.0; }
    virtual double GetSlowestFrameMs() const { return 0.0; }
    // For the same report: one line per side (its unit records, incomes
    // and mined resources).
    virtual void LogPlayers() const {}

    // Cleared by the game manager's exit; the first running pass sets it.
    bool m_started = false;
};

// The process's session object as the main loop sees it (GetGame()), null
// until the game script made it.
SessionFrame* GetSessionFrame();
