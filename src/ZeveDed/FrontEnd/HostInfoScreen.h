// The multiplayer host information (kind 19): the host's role ("SERVER" or
// "CLIENT") and the controlled player's name, shown while the session
// synchronises its clients. Its layout "gui/layouts/mp_netinfo.layout" is
// made at the first showing; its text widgets "HostType" and "HostName"
// take the two texts. Without the layout only the texts are kept.
#pragma once

#include <string>

#include "ZeveDed/Shell/ScreenHandler.h"

namespace qlr {
class IWidgetManager;
}

class HostInfoScreen : public ScreenHandler {
public:
    static constexpr const char* Layout = "gui/layouts/mp_netinfo.layout";

    explicit HostInfoScreen(qlr::IWidgetManager* widgets) : ScreenHandler(19), m_widgets(widgets) {}
    ~HostInfoScreen() override;

    bool IsBuilt() const override { return true; }
    using ScreenHandler::Show;
    void Show(const char* hostType, const char* playerName);
    void Hide() { SetVisible(false); }

    const std::string& GetHostType() const { return m_hostType; }
    const std::string& GetPlayerName() const { return m_playerName; }

private:
    bool CreateLayout();

    qlr::IWidgetManager* m_widgets;
    bool m_layoutTried = false;
    std::string m_hostType, m_playerName;
};
