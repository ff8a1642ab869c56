// One row of the multiplayer score table: its frame and its three texts,
// any of which the layout may leave out.
#pragma once

namespace qlr {
class TextWidget;
class Widget;
} // namespace qlr

class ScoreRow {
public:
    qlr::Widget* frame = nullptr;
    qlr::TextWidget* name = nullptr;
    qlr::TextWidget* kills = nullptr;
    qlr::TextWidget* deaths = nullptr;
};
