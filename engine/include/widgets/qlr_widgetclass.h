// The schema of one kind of widget: the properties a layout may give it, in
// the order the constructor declares them, each position kept in a static
// member. A class's type name is its widget's type name with "Class"
// appended; GetName drops that suffix.
#pragma once
#include "resources/qlr_basesource.h"

namespace qlr {

class IWidgetManager;
class TiXmlElement;
class Widget;

class QLR_API WidgetClass : public BaseClass {
    QLR_TYPE_INFO(WidgetClass, BaseClass, 3000)
public:
    static uint VISIBLE, DISABLED, CLIPCHILDREN, INHERITALPHA, IGNOREPOINTER, KEEPSAFEZONE, COLOR, POSITION, SIZE,
        HALIGN, VALIGN, EXACTPOS, EXACTSIZE, FIXASPECT, PRIORITY, USERID;

    WidgetClass();
    ~WidgetClass() override = default;

    // Called once as the manager registers the class.
    virtual void OnInit(IWidgetManager*) {}
    virtual void LoadStyles(TiXmlElement*) {}

    // The type name without "Class".
    String GetName() const;
    Widget* CreateWidget() const;
    IWidgetManager* GetManager() const { return m_pManager; }
    void SetManager(IWidgetManager* manager) { m_pManager = manager; }

private:
    IWidgetManager* m_pManager = nullptr;
};

} // namespace qlr
