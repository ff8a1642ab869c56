// Widget layouts as the game's screens read them: the file opened through
// the file system and read by the widget manager. A file that does not open
// logs "Cannot open layout '%s'", one that does not read "Cannot load
// layout '%s'" (both at level 4); the caller gets null. The image sets a
// layout names load as it is read.
#pragma once

namespace qlr {
class IWidgetManager;
class Widget;
class WidgetEventHandler;
class WidgetSource;
} // namespace qlr

// Where the image sets a layout names lie: "<folder><name>.xml".
inline constexpr const char* IMAGE_SET_FOLDER = "gui/imagesets/";

// The layout's widget source (the caller deletes it), timed under
// "UIManager::LoadLayout". The image sets it names are loaded first (one
// that does not load logs a warning and its images stay missing).
qlr::WidgetSource* LoadLayoutFile(qlr::IWidgetManager* widgets, const char* path);
// The layout's widgets (created hidden when hidden is set, before they are
// built), the source deleted; null when the layout does not load.
qlr::Widget* CreateLayoutFile(qlr::IWidgetManager* widgets, const char* path, bool hidden);
// A screen's layout made under the manager's root, shown, with the handler
// (when given) answering its events; null when the layout does not load or
// there is no manager.
qlr::Widget* AttachLayoutFile(qlr::IWidgetManager* widgets, const char* path, qlr::WidgetEventHandler* handler);
