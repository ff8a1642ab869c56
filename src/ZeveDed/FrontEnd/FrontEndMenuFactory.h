// The front end's menu factory: the one file that knows every menu class
// the others open by kind. The UI manager hands its maker to the main menu,
// and every menu opened under it passes the maker on.
#pragma once

#include "ZeveDed/FrontEnd/MenuScreen.h"

class FrontEndMenuFactory {
public:
    // The front end's MenuScreen::MenuMaker: every kind of sub-menu.
    static MenuScreen* MakeMenu(MenuScreen::SubMenu which, MenuScreen* parent);
};
