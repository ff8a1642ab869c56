// The base of every panel of the heads-up display and of every screen and
// menu of the game: a widget event handler with a fixed handler id (owners
// find their panels by it), a visible bit and the root widget of the tree it
// loaded. Owners drive it through the operations below without knowing the
// concrete class. Each widget event is offered first to the script's widget
// event handler (ScriptHandler, none by default), then dispatched by type.
#pragma once

#include <cstdint>

#include "math/qlr_rect2d.h"
#include "widgets/qlr_widgeteventhandler.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
class Widget;
} // namespace qlr

class ScreenHandler;

class HUDWidgetEventHandler : public qlr::WidgetEventHandler {
public:
    // Handler ids of the panels and screens.
    enum : int {
        ID_HUD_FRAME = -1,
        ID_LIVE_FEED = 9,
        ID_HINT = 11,
        ID_BALLOON = 12,
        ID_DIALOG = 13,
        ID_HUD = 14,
        ID_STATUS_PANEL = 14,
        ID_RADIAL = 15,
        ID_SCORE = 16,
        ID_PRESS_ANY_KEY = 23,
    };
    static constexpr std::uint8_t FLAG_VISIBLE = 1;

    explicit HUDWidgetEventHandler(int id) : m_id(id) {}
    ~HUDWidgetEventHandler() override = default;
    HUDWidgetEventHandler(const HUDWidgetEventHandler&) = delete;
    HUDWidgetEventHandler& operator=(const HUDWidgetEventHandler&) = delete;

    bool OnEvent(const qlr::WidgetEvent& event) override;
    // A click on the button "ButtonClose1" closes the menu the UI manager
    // shows, unless the main menu is open.
    bool OnClick(const qlr::WidgetEventClick& event) override;

    // Nothing to load by default.
    virtual bool Load() { return true; }
    virtual void Clear() {}
    virtual bool IsLoaded() const { return m_root != nullptr; }
    virtual void Update(float) {}
    virtual void Show(bool visible);
    virtual ScreenHandler* AsScreenHandler() { return nullptr; }
    virtual qlr::Widget* GetRootWidget() const { return m_root; }
    virtual void Save(qlr::SerializeOutputAdapter&) {}
    virtual void LoadState(qlr::SerializeInputAdapter&) {}
    // The root's physical rectangle; asked only while loaded.
    virtual qlr::Rect2D GetScreenRect() const;

    bool IsVisible() const { return (m_flags & FLAG_VISIBLE) != 0; }
    int GetId() const { return m_id; }

protected:
    // The script's widget event handler, offered each event first.
    virtual qlr::WidgetEventHandler* ScriptHandler() const { return nullptr; }

    std::uint8_t m_flags = 0;
    int m_id;
    qlr::Widget* m_root = nullptr;
};
