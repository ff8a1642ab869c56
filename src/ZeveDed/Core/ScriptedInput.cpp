#include "ZeveDed/Core/ScriptedInput.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "plat_input.h"

namespace {

struct KeyName {
    const char* name;
    int virtualKey;
};

const KeyName kKeyNames[] = {{"escape", plat::VK_ESCAPE}, {"return", plat::VK_RETURN}, {"space", plat::VK_SPACE},
                             {"tab", plat::VK_TAB},       {"back", plat::VK_BACK},     {"up", plat::VK_UP},
                             {"down", plat::VK_DOWN},     {"left", plat::VK_LEFT},     {"right", plat::VK_RIGHT}};

// The virtual key of a name, a letter or a number; 0 when it names none.
int ParseKey(const std::string& word)
{
    for (const KeyName& key : kKeyNames)
        if (strcasecmp(word.c_str(), key.name) == 0)
            return key.virtualKey;
    if (word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0])))
        return std::toupper(static_cast<unsigned char>(word[0]));
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno == ERANGE || number < 1 || number > 254)
        return 0;
    return static_cast<int>(number);
}

// The mouse buttons by name, numbered as the platform's source numbers them.
struct ScriptedButtonName {
    const char* name;
    int button;
};
const ScriptedButtonName kScriptedButtonNames[] = {{"lbutton", 0}, {"mbutton", 1}, {"rbutton", 2}};

// The button a name gives; -1 when it names none.
int ParseScriptedButton(const std::string& word)
{
    for (const ScriptedButtonName& button : kScriptedButtonNames)
        if (strcasecmp(word.c_str(), button.name) == 0)
            return button.button;
    return -1;
}

// A pointer coordinate: a whole number from 0 to 32767 (the range a
// window message carries).
bool ParseScriptedCoordinate(const std::string& word, int& value)
{
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0])) || *end != '\0' || errno == ERANGE ||
        number > 32767)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool ParseTime(const std::string& word, float& time)
{
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    if (word.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value) || value < 0.0f)
        return false;
    time = value;
    return true;
}

} // namespace

bool ScriptedInput::Parse(const std::string& text)
{
    std::vector<KeyEvent> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [this, &number](const std::string& what) {
        Reset({});
        m_error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string timeWord, action, keyWord, extra;
        if (!(words >> timeWord) || timeWord[0] == '#')
            continue;
        KeyEvent event;
        if (!ParseTime(timeWord, event.time))
            return fail("\"" + timeWord + "\" is no time in seconds");
        if (!events.empty() && event.time < events.back().time)
            return fail("the time goes back");
        if ((words >> action) && action == "move") {
            event.kind = Kind::Move;
            std::string xWord, yWord;
            if (!(words >> xWord >> yWord))
                return fail("\"move\" takes a position x y");
            if (!ParseScriptedCoordinate(xWord, event.x) || !ParseScriptedCoordinate(yWord, event.y))
                return fail("\"" + xWord + " " + yWord + "\" is no position from 0 0 to 32767 32767");
            if (words >> extra)
                return fail("\"" + extra + "\" follows the position");
            events.push_back(event);
            continue;
        }
        if (!(words >> keyWord))
            return fail("a time, \"down\", \"up\", \"press\" or \"move\" and a key, button or position are "
                        "expected");
        if (words >> extra)
            return fail("\"" + extra + "\" follows the key");
        if (action == "down" || action == "press")
            event.down = true;
        else if (action != "up")
            return fail("\"" + action + "\" is not \"down\", \"up\", \"press\" or \"move\"");
        event.press = action == "press";
        event.button = ParseScriptedButton(keyWord);
        if (event.button >= 0) {
            event.kind = Kind::Button;
        } else {
            event.button = 0;
            event.virtualKey = ParseKey(keyWord);
            if (event.virtualKey == 0)
                return fail("\"" + keyWord + "\" names no key or button");
        }
        events.push_back(event);
    }
    Reset(std::move(events));
    m_error.clear();
    return true;
}

void ScriptedInput::Reset(std::vector<KeyEvent> events)
{
    m_events = std::move(events);
    m_releases.clear();
    m_next = 0;
    m_clock = 0.0f;
}

bool ScriptedInput::Load(const std::string& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        Reset({});
        m_error = "cannot be read";
        return false;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return Parse(text.str());
}

void ScriptedInput::Play(const KeyEvent& event, bool down, plat::ScriptedInputSource& source)
{
    switch (event.kind) {
    case Kind::Key:
        if (down)
            source.KeyDown(event.virtualKey);
        else
            source.KeyUp(event.virtualKey);
        break;
    case Kind::Button:
        source.MouseButton(event.button, down);
        break;
    case Kind::Move:
        source.MouseMove(event.x, event.y);
        break;
    }
}

void ScriptedInput::Advance(float seconds, plat::ScriptedInputSource& source)
{
    for (const KeyEvent& release : m_releases)
        Play(release, false, source);
    m_releases.clear();
    if (seconds > 0.0f)
        m_clock += seconds;
    while (m_next < m_events.size() && m_events[m_next].time <= m_clock) {
        const KeyEvent& event = m_events[m_next++];
        Play(event, event.down, source);
        if (event.press) {
            // The press has this frame to itself; later events wait.
            m_releases.push_back(event);
            break;
        }
    }
}
