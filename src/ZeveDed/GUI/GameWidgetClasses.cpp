#include "ZeveDed/GUI/GameWidgetClasses.h"

#include "ZeveDed/GUI/AchievementsWidget.h"
#include "ZeveDed/GUI/AchievementsWidgetClass.h"
#include "ZeveDed/GUI/GameConsoleWidget.h"
#include "ZeveDed/GUI/GameConsoleWidgetClass.h"
#include "ZeveDed/GUI/HUDGroupWidget.h"
#include "ZeveDed/GUI/HUDGroupWidgetClass.h"
#include "ZeveDed/GUI/ObjectiveTreeWidget.h"
#include "ZeveDed/GUI/ObjectiveTreeWidgetClass.h"
#include "ZeveDed/GUI/ShipLogWidget.h"
#include "ZeveDed/GUI/ShipLogWidgetClass.h"
#include "ZeveDed/GUI/TextScrollWidget.h"
#include "ZeveDed/GUI/TextScrollWidgetClass.h"
#include "core/qlr_item.h"
#include "widgets/qlr_widgetclass.h"
#include "widgets/qlr_widgetmanager.h"

namespace {

bool Listed(const qlr::ClassFactoryCollection& factories, const qlr::ItemFactory& factory)
{
    for (qlr::uint i = 0; i < factories.GetNumFactories(); ++i) {
        if (factories.GetFactory(i) == &factory)
            return true;
    }
    return false;
}

struct Kind {
    qlr::ItemFactory& (*factory)();
    qlr::WidgetClass* (*makeClass)();
};

template <class C> qlr::WidgetClass* MakeClass()
{
    return new C();
}

const Kind kKinds[] = {
    {GameWidgetClasses::TextScrollWidgetFactory, MakeClass<TextScrollWidgetClass>},
    {GameWidgetClasses::GameConsoleWidgetFactory, MakeClass<GameConsoleWidgetClass>},
    {GameWidgetClasses::ShipLogWidgetFactory, MakeClass<ShipLogWidgetClass>},
    {GameWidgetClasses::AchievementsWidgetFactory, MakeClass<AchievementsWidgetClass>},
    {GameWidgetClasses::ObjectiveTreeWidgetFactory, MakeClass<ObjectiveTreeWidgetClass>},
    {GameWidgetClasses::HUDGroupWidgetFactory, MakeClass<HUDGroupWidgetClass>},
};

} // namespace

qlr::ItemFactory& GameWidgetClasses::TextScrollWidgetFactory()
{
    static qlr::InstanceFactory<TextScrollWidget> factory("TextScrollWidget");
    return factory;
}

qlr::ItemFactory& GameWidgetClasses::GameConsoleWidgetFactory()
{
    static qlr::InstanceFactory<GameConsoleWidget> factory("GameConsoleWidget");
    return factory;
}

qlr::ItemFactory& GameWidgetClasses::ShipLogWidgetFactory()
{
    static qlr::InstanceFactory<ShipLogWidget> factory("ShipLogWidget");
    return factory;
}

qlr::ItemFactory& GameWidgetClasses::AchievementsWidgetFactory()
{
    static qlr::InstanceFactory<AchievementsWidget> factory("AchievementsWidget");
    return factory;
}

qlr::ItemFactory& GameWidgetClasses::ObjectiveTreeWidgetFactory()
{
    static qlr::InstanceFactory<ObjectiveTreeWidget> factory("ObjectiveTreeWidget");
    return factory;
}

qlr::ItemFactory& GameWidgetClasses::HUDGroupWidgetFactory()
{
    static qlr::InstanceFactory<HUDGroupWidget> factory("HUDGroupWidget");
    return factory;
}

int GameWidgetClasses::Register(qlr::WidgetManager* manager)
{
    if (!manager)
        return 0;
    qlr::ClassFactoryCollection& factories = manager->GetFactories();
    for (const Kind& kind : kKinds) {
        if (!Listed(factories, kind.factory()))
            factories.Register(kind.factory());
    }
    int known = 0;
    for (const Kind& kind : kKinds) {
        if (!manager->FindWidgetClass(qlr::CStr(kind.factory().GetTypeName())))
            manager->AddWidgetClass(kind.makeClass());
        if (manager->FindWidgetClass(qlr::CStr(kind.factory().GetTypeName())))
            ++known;
    }
    return known;
}
