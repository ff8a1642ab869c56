// The strategic map's message console: the panel of "message2.layout" with
// its console widget "GameConsole". Messages queue here and go to the
// console one at a time, at most one every 1.5 seconds; the console is
// updated every frame and the panel shows only while the console holds a
// line. The UI manager makes, updates, clears and releases it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "qlr_api.h"

namespace qlr {
class IWidgetManager;
class Widget;
} // namespace qlr

class GameConsoleWidget;

class MessageConsole {
public:
    static constexpr const char* LAYOUT = "gui/layouts/message2.layout";
    static constexpr const char* CONSOLE = "GameConsole";
    static constexpr float FeedInterval = 1.5f;
    static constexpr qlr::uint Colour = 0xffffffffu;
    // Messages waiting beyond this many are dropped oldest first: a burst
    // the console could not show for minutes is not worth showing late (the
    // message log keeps every one).
    static constexpr size_t MaxQueued = 16;

    explicit MessageConsole(qlr::IWidgetManager* widgets) : m_widgets(widgets) {}
    ~MessageConsole();
    MessageConsole(const MessageConsole&) = delete;
    MessageConsole& operator=(const MessageConsole&) = delete;

    // The layout made under the manager's root, hidden; false when it does
    // not load (the console then takes no messages).
    bool Load();
    // A panel made elsewhere (not owned): its console is found by name.
    void Attach(qlr::Widget* root);

    // A message with its arguments (up to the first empty one), queued.
    void Queue(const char* text, const std::vector<std::string>& args);
    // Feeds the next message when its time has come, updates the console
    // and shows the panel while it holds a line.
    void Update(float timeSlice);
    // Every message dropped, queued and shown.
    void Clear();

    GameConsoleWidget* GetConsole() const { return m_console; }
    size_t GetQueued() const { return m_queue.size(); }
    bool IsShown() const;

private:
    struct Message {
        std::string text;
        std::vector<std::string> args;
    };
    void Release();

    qlr::IWidgetManager* m_widgets;
    qlr::Widget* m_root = nullptr;
    bool m_ownsRoot = false;
    GameConsoleWidget* m_console = nullptr;
    std::deque<Message> m_queue;
    // Seconds since the last message went to the console; the first goes
    // at once.
    float m_sinceFed = FeedInterval;
};
