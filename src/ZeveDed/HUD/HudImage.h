// An image of the heads-up display loaded into a widget's slot. A reference
// into an image set ("set:<set> image:<name>") whose set the widget
// manager does not hold is not asked for: the panel shows no image there,
// without a word for each image of a set the data does not ship.
#pragma once

namespace qlr {
class ImageWidget;
}

bool LoadHudImage(qlr::ImageWidget* widget, unsigned slot, const char* reference);
