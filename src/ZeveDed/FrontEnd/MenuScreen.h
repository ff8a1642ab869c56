// The base of every front-end menu: a screen whose open sub-menu it owns,
// forming the chain from the main menu down to the deepest open menu.
// While a menu shows it is the widget manager's modal widget and active
// window; hiding it gives back the modal widget, the active window and the
// focus that were in force before it showed. A menu opens its sub-menus by
// kind: the chain's menu maker, which a menu takes from its parent and the
// main menu from the UI manager (the front end's is FrontEndMenuFactory),
// makes them, so that no menu names the classes of the others.
#pragma once

#include <memory>

#include "ZeveDed/Shell/ScreenHandler.h"
#include "math/qlr_rect2d.h"
#include "widgets/qlr_widgetref.h"

namespace frontend {
class UIManagerImpl;
}

class MenuScreen : public ScreenHandler {
public:
    // The kinds of sub-menu a menu maker makes; OpenSubMenu opens all but
    // the campaign menus, which the campaign's opening job shows.
    enum SubMenu {
        StrategySetup,
        MultiplayerLobby,
        Credits,
        GameOver,
        LoadGame,
        SaveGame,
        Options,
        Profiles,
        NerithCampaign,
        ClassicCampaign
    };
    // Makes a new menu of that kind with that parent, not yet created (no
    // widgets) and not yet the parent's child; null for a kind the maker has
    // no menu for.
    using MenuMaker = MenuScreen* (*)(SubMenu which, MenuScreen* parent);

    // The menu takes its parent's menu maker.
    MenuScreen(MenuScreen* parent, int kind);
    ~MenuScreen() override;

    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;

    // Builds the widgets; true.
    virtual bool Create() { return true; }
    // Closes the child, hides the menu, destroys its widgets.
    virtual void Destroy();
    void SetVisible(bool visible) override;
    void Update(float timeSlice) override;
    virtual bool CanClose() const { return true; }
    virtual bool CanGoBack() const { return true; }
    virtual bool IsVisible() const;
    // The root widget's place on the screen (its physical rectangle); an
    // empty rectangle while the menu has no widgets.
    virtual qlr::Rect2D GetRect() const;
    virtual bool OnOpened() { return true; }
    // Hides this menu; its parent deletes it and shows itself again.
    virtual bool Close();

    void CloseChild();
    bool IsOpen() const;
    MenuScreen* DeepestVisible();
    MenuScreen* GetChild() const { return m_child.get(); }
    MenuScreen* GetParent() const { return m_parent; }
    // The child becomes this menu's (the menu that makes a child itself).
    void AdoptChild(MenuScreen* child) { m_child.reset(child); }
    // What makes the sub-menus of this menu and of the menus opened under
    // it; the root of the chain gets it from its owner.
    MenuMaker GetMenuMaker() const { return m_makeMenu; }
    void SetMenuMaker(MenuMaker maker) { m_makeMenu = maker; }
    // Forgets the saved modal widget, active window and focus (the widgets
    // they name are about to go).
    void ForgetSaved();
    // The main menu's way back (controller B): closes the deepest visible
    // menu, or leaves the in-game menu.
    void GoBack();
    // Closes the parent's open sub-menu, hides the parent and opens the
    // menu named by which under it; the new menu, or null when the parent's
    // menu maker has no menu of that kind (or the parent no maker).
    static MenuScreen* OpenSubMenu(MenuScreen* parent, SubMenu which);
    // The menu's layout under "gui/layouts/", created hidden with this menu
    // as its handler; false when it does not load.
    bool LoadRoot(const char* path);
    // Enables or disables (WF_DISABLED) the widget, when it exists.
    static void Enable(qlr::Widget* widget, bool enabled);
    qlr::Widget* Find(const char* name) const;

protected:
    qlr::WidgetEventHandler* ScriptHandler() const override;
    static frontend::UIManagerImpl* UI();

    std::unique_ptr<MenuScreen> m_child;
    MenuScreen* m_parent;
    MenuMaker m_makeMenu;
    qlr::WidgetRef m_savedModal;
    qlr::WidgetRef m_savedActiveWindow;
    qlr::WidgetRef m_savedFocus;
};
