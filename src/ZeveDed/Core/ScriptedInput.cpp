#include "ZeveDed/Core/ScriptedInput.h"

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

// The virtual key of a name or number; 0 when it names none.
int ParseKey(const std::string& word)
{
    for (const KeyName& key : kKeyNames)
        if (strcasecmp(word.c_str(), key.name) == 0)
            return key.virtualKey;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno == ERANGE || number < 1 || number > 254)
        return 0;
    return static_cast<int>(number);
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
        if (!(words >> action >> keyWord))
            return fail("a time, \"down\", \"up\" or \"press\" and a key are expected");
        if (words >> extra)
            return fail("\"" + extra + "\" follows the key");
        if (action == "down" || action == "press")
            event.down = true;
        else if (action != "up")
            return fail("\"" + action + "\" is not \"down\", \"up\" or \"press\"");
        event.press = action == "press";
        event.virtualKey = ParseKey(keyWord);
        if (event.virtualKey == 0)
            return fail("\"" + keyWord + "\" names no key");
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

void ScriptedInput::Advance(float seconds, plat::ScriptedInputSource& source)
{
    for (int key : m_releases)
        source.KeyUp(key);
    m_releases.clear();
    if (seconds > 0.0f)
        m_clock += seconds;
    while (m_next < m_events.size() && m_events[m_next].time <= m_clock) {
        const KeyEvent& event = m_events[m_next++];
        if (event.down) {
            source.KeyDown(event.virtualKey);
            if (event.press) {
                // The press has this frame to itself; later events wait.
                m_releases.push_back(event.virtualKey);
                break;
            }
        } else {
            source.KeyUp(event.virtualKey);
        }
    }
}
