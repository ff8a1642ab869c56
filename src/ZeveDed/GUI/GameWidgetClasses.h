// The game's own widget kinds as the widget manager learns them: for each
// kind one factory, made on first use and kept until the process ends
// (named as its widget, so that a layout's class name less "Class" finds
// it), and a class object the manager owns once it is added. The list box
// base of the ship log, the objective tree and the achievements has
// neither: a layout cannot name it.
#pragma once

namespace qlr {
class ItemFactory;
class WidgetManager;
} // namespace qlr

class GameWidgetClasses {
public:
    static qlr::ItemFactory& TextScrollWidgetFactory();
    static qlr::ItemFactory& GameConsoleWidgetFactory();
    static qlr::ItemFactory& ShipLogWidgetFactory();
    static qlr::ItemFactory& AchievementsWidgetFactory();
    static qlr::ItemFactory& ObjectiveTreeWidgetFactory();
    static qlr::ItemFactory& HUDGroupWidgetFactory();

    // The factories with the manager's collection, then the class objects,
    // in the order of the widgets' type numbers. A kind the manager knows
    // already is left as it is. Answers how many kinds the manager has now
    // of the game's.
    static int Register(qlr::WidgetManager* manager);
};
