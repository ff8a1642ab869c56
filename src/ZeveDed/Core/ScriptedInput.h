// Keyboard and mouse input played from a small text file, for runs without
// a person at the controls. Each line is one of
//     <seconds> <down|up|press> <key>
//     <seconds> <down|up|press> <lbutton|mbutton|rbutton>
//     <seconds> move <x> <y>
// with the time counted from the first frame of the main loop, in
// ascending order; "press" holds the key or mouse button for one frame. A
// key is a name (escape, return, space, tab, back, up, down, left, right),
// a letter from a to z, or a virtual-key number from 1 to 254. The three
// button names are the mouse's left, middle and right buttons. "move" puts
// the pointer at a position of the window's client area, x and y whole
// numbers from 0 to 32767. Empty lines and lines starting with "#" are
// skipped; a faulty line is named by its number. The input goes through
// the platform's scripted input source, so the input device reads it as
// it reads a keyboard and a mouse.
#pragma once

#include <string>
#include <vector>

namespace plat {
class ScriptedInputSource;
}

class ScriptedInput {
public:
    enum class Kind { Key, Button, Move };

    struct KeyEvent {
        float time = 0.0f;
        Kind kind = Kind::Key;
        int virtualKey = 0; // Key
        int button = 0;     // Button: 0 left, 1 middle, 2 right
        int x = 0, y = 0;   // Move
        bool down = false;
        bool press = false; // down now, up on the next frame
    };

    // Reads the events; false with the first fault in GetError (the line
    // number and what is wrong), keeping no event.
    bool Parse(const std::string& text);
    // Parse over a file's contents; false when the file cannot be read.
    bool Load(const std::string& file);
    const std::string& GetError() const { return m_error; }
    const std::vector<KeyEvent>& GetEvents() const { return m_events; }

    // One frame of the given length: the keys and buttons of the last
    // frame's presses go up, then the events due by the clock are played on
    // the source, up to and including the first press (which has its frame
    // to itself).
    void Advance(float seconds, plat::ScriptedInputSource& source);
    // Whether every event has been played and every pressed key let go.
    bool IsFinished() const { return m_next >= m_events.size() && m_releases.empty(); }
    float GetClock() const { return m_clock; }

private:
    // The events to play from the start of the clock.
    void Reset(std::vector<KeyEvent> events);
    static void Play(const KeyEvent& event, bool down, plat::ScriptedInputSource& source);

    std::vector<KeyEvent> m_events;
    std::vector<KeyEvent> m_releases;
    size_t m_next = 0;
    float m_clock = 0.0f;
    std::string m_error;
};
