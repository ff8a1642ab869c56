// What both campaign menus do to their widgets as they show.
#pragma once

namespace qlr {
class Widget;
}

// Sets a button's or a text widget's text.
void SetMenuText(qlr::Widget* widget, const char* text);
