// The self-playing match of the start parameter "match" (game minutes; 10
// when the parameter gives no number above 0): the session's strategy
// game runs with every side's AI for that much game time (the action
// world's time slices added up, not the wall clock). The parameter brings
// "aisync" with it (the AI's updates keep step with its threads), a seed
// of 1 and a fixed time slice of a sixtieth of a second unless "seed" and
// "timeslice" say otherwise. Each game minute one line per player tells
// what the game's own counters hold:
//   Match minute <m> <player>: <n> units, <n> islands, <n> buildings,
//   production <p> (<n> made, <n> queued), income <i>, resources <r>,
//   <n> shots, <n> kills, <n> lost
// At the minute of the parameter "matchbreak" (by default the half of the
// match, none for a match of one minute; 0: no break) the match saves
// through the session's save as "match", loads that save again and plays
// on from what it holds; a match started from that save ("load") goes on
// from the minute it was saved at. Both the save and the load tell the
// size and hash of the save's body.
// A save the match starts from ("load") or goes on from after its break
// that does not load, or reads with errors, ends the match with one line
//   !!! Match save "<name>" not loaded: <why>
// and the program ends as a failed run; the save stays as it was.
// The match ends at the time limit or when the game is over, with the
// winner (or none) and the game's end-of-match state, the size and hash of
// the save's body written at that moment, and the frame times of the whole
// session frame and of its AI, navigation and physics steps; then the game
// exits.
#pragma once

#include <cstdint>
#include <string>

#include "ZeveDed/Session/FrameTimeStats.h"

class CGame;
class VHPlayer;
namespace qlr {
class Engine;
}

class MatchRun {
public:
    static constexpr const char* Param = "match";
    static constexpr const char* BreakParam = "matchbreak";
    static constexpr const char* SaveName = "match";
    static constexpr int DefaultMinutes = 10;

    explicit MatchRun(CGame& game) : m_game(game) {}
    MatchRun(const MatchRun&) = delete;
    MatchRun& operator=(const MatchRun&) = delete;

    // The minutes a value of the parameter asks for: a whole number above
    // 0, else the default (and `valid` false for a text that is no such
    // number; none or an empty text is valid).
    static int MinutesOf(const char* value, bool* valid = nullptr);
    // The minute of the break a value of "matchbreak" asks for: a whole
    // number from 0 (none) up to the match's minutes, else -1; none or an
    // empty text asks for the half.
    static int BreakMinuteOf(const char* value, int minutes);
    // FNV-1a over the bytes (64 bits).
    static std::uint64_t HashBytes(const unsigned char* data, std::size_t size);

    // Once a session frame with an action world, after its update: the
    // frame's whole time in milliseconds. Nothing unless the run asked for
    // a match.
    void Step(double frameMs);
    // After each load of a save by the session: whether it loaded and
    // whether its blocks read with errors.
    void NoteLoad(const char* name, bool loaded, bool readErrors);
    bool IsRunning() const { return m_state == Running; }
    bool IsOver() const { return m_state == Over; }
    int GetMinutesLogged() const { return m_minute; }
    int GetBreakMinute() const { return m_breakMinute; }

    // What the game's counters and its world hold of one side now.
    struct SideCount {
        unsigned units = 0;
        unsigned islands = 0;
        unsigned buildings = 0;
        float production = 0.0f;
        unsigned made = 0;
        std::size_t queued = 0;
        float income = 0.0f;
        float resources = 0.0f;
        std::uint32_t shots = 0;
        std::uint32_t kills = 0;
        std::uint32_t lost = 0;
    };
    SideCount CountSide(const VHPlayer& player) const;
    static std::string FormatSide(int minute, const std::string& name, const SideCount& count);

private:
    enum State { Off, Unchecked, Running, Over };

    void Begin();
    void ReadParams(const qlr::Engine& engine);
    // The world frames that make the minutes at the world's time slice.
    std::uint64_t FramesOf(int minutes) const;
    void LogMinute();
    // A network server's clients check their state against the minute's.
    void ShareMinute() const;
    // A network run's server counts the match's frames once its first
    // client is in.
    bool WaitsForClients() const;
    // The break: the save through the session's save and its load. False
    // when the match cannot go on.
    bool SaveAndReload();
    // The size and hash of the save's body written now; false unless it
    // was written.
    bool HashSaveBody(std::uint32_t& size, std::uint64_t& hash) const;
    // A failed end ends the program as a failed run.
    void Finish(const char* reason, bool failed = false);
    std::string WinnerName() const;
    void LogSaveBody() const;
    static void LogTimes(const char* what, const FrameTimeStats& times);

    CGame& m_game;
    State m_state = Unchecked;
    int m_minutes = DefaultMinutes;
    int m_minute = 0;
    int m_breakMinute = 0;
    // The world's frames since the match's minute 0 and its time slice.
    std::uint64_t m_worldFrames = 0;
    double m_slice = 0.0;
    std::uint64_t m_startFrames = 0;
    std::uint64_t m_startTicks = 0;
    FrameTimeStats m_frames;
    FrameTimeStats m_ai;
    FrameTimeStats m_navigation;
    FrameTimeStats m_physics;
    // The why of the last refused load, or empty.
    std::string m_refusedLoad;
};
