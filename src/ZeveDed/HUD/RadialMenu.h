// The radial command menu: eight sectors around the action view's centre,
// numbered clockwise from the top, each giving the controlled unit's
// followers an order (move or attack, assist, undock all, offensive, hold
// or continue, defensive, dock all, emergency). The player steers to a
// sector (the controller hands it over every frame), which previews its
// order; closing the menu on an enabled sector gives the order, and the
// sector fades out over half a second before the menu hides. Its layout is
// "gui/layouts/radialmenu.layout": "QBackground1".."QBackground8" with
// their "QIcon1".."QIcon8", "QDescriptionPanel" with "QDescriptionText" and
// "QUnitPanel" with "QUnitText".
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ZeveDed/HUD/RadialSector.h"
#include "ZeveDed/Shell/ScreenHandler.h"

namespace qlr {
class IWidgetManager;
class TextWidget;
} // namespace qlr

class RadialMenuServices;

class RadialMenu : public ScreenHandler {
public:
    static constexpr int KIND = ID_RADIAL;
    static constexpr const char* LAYOUT = "gui/layouts/radialmenu.layout";
    static constexpr int SECTORS = 8;
    static constexpr int NO_SECTOR = 9;
    enum Order {
        ORDER_MOVE = 1,
        ORDER_ATTACK,
        ORDER_ASSIST,
        ORDER_EMERGENCY,
        ORDER_DOCK_ALL,
        ORDER_UNDOCK_ALL,
        ORDER_OFFENSIVE,
        ORDER_DEFENSIVE,
        ORDER_HOLD,
        ORDER_CONTINUE,
    };

    RadialMenu(qlr::IWidgetManager* widgets, RadialMenuServices* services);
    ~RadialMenu() override;

    // False when the layout does not load.
    bool Load() override;
    bool IsBuilt() const override { return m_root != nullptr; }
    void Clear() override;
    void Update(float timeSlice) override;
    // Opens (the sectors configured and enabled) or closes the menu; either
    // way a selected sector gives its order and fades out.
    void SetVisible(bool visible) override;
    void SelectSector(int sector);
    void Execute();
    // Previews (commit false) or gives an order; false for move and attack.
    bool Order(int order, bool commit);

    int GetSelected() const { return m_selected; }
    bool IsClosing() const { return m_closing; }
    const RadialSector& GetSector(int i) const { return *m_sectors[static_cast<std::size_t>(i)]; }
    const std::string& GetUnitList() const { return m_unitList; }
    qlr::TextWidget* GetDescriptionText() const { return m_descriptionText; }
    qlr::Widget* GetDescriptionPanel() const { return m_descriptionPanel; }
    qlr::Widget* GetUnitPanel() const { return m_unitPanel; }
    float GetDescriptionAlpha() const { return m_descriptionAlpha; }
    // The order's description label; "" for none.
    static const char* OrderLabel(int order);

private:
    void Show(bool visible) override;
    void ConfigureSectors(int attackVariant, int holdVariant);
    void EnableSectors();
    void ShowPanels(bool show);

    qlr::IWidgetManager* m_widgets;
    RadialMenuServices* m_services;
    float m_descriptionAlpha = 0.0f;
    float m_unitAlpha = 0.0f;
    int m_selected = NO_SECTOR;
    std::array<std::unique_ptr<RadialSector>, SECTORS> m_sectors;
    qlr::Widget* m_descriptionPanel = nullptr;
    qlr::TextWidget* m_descriptionText = nullptr;
    qlr::Widget* m_unitPanel = nullptr;
    qlr::TextWidget* m_unitText = nullptr;
    bool m_closing = false;
    bool m_open = false;
    int m_attackVariant = 0;
    int m_holdVariant = 0;
    float m_panelTarget = 0.0f;
    qlr::Vector2 m_centre{0.0f, 0.0f};
    std::string m_unitList;
};
