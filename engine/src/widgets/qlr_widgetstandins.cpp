#include "widgets/qlr_widgetstandins.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/qlr_item.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetclass.h"

namespace qlr {

namespace {

// The class of a stand-in kind: its name is the kind's with "Class".
class StandInKindClass : public WidgetClass {
public:
    StandInKindClass(const char* kind, uint id) : m_Name(kind), m_iId(id) { m_Name += "Class"; }
    bool HasType(uint id) const override { return id == m_iId || WidgetClass::HasType(id); }
    uint GetTypeID() const override { return m_iId; }
    const char* GetTypeName() const override { return m_Name.cstr(); }

private:
    String m_Name;
    uint m_iId;
};

struct StandInKinds {
    InstanceFactory<RenderTargetWidget> renderTarget{"RenderTargetWidget"};
    InstanceFactory<RTTextureWidget> rtTexture{"RTTextureWidget"};

    ItemFactory* All[2] = {&renderTarget, &rtTexture};
};

} // namespace

void RegisterStandInWidgets(IWidgetManager* manager)
{
    if (!manager)
        return;
    // Kept until the program ends: the manager's collection does not own them.
    static StandInKinds* kinds = new StandInKinds();
    uint classId = 3100;
    for (ItemFactory* factory : kinds->All) {
        manager->GetFactories().Register(*factory);
        manager->AddWidgetClass(new StandInKindClass(factory->GetTypeName(), classId++));
    }
}

} // namespace qlr
