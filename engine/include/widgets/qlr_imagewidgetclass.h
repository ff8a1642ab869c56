// The class of the image widgets: the image a layout loads into slot 0, the
// render mode, the texture flags and the cache choice. The console widget's
// layouts take the same properties under the console's class name.
#pragma once
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_widgetclass.h"

namespace qlr {

class QLR_API ImageWidgetClass : public WidgetClass {
public:
    static constexpr uint TYPE_ID = 3005;
    static uint IMAGE0, NOCACHE;
    // The properties of the image flags.
    static ImageWidget::FlagProperties FLAGS;

    ImageWidgetClass();
    // The same properties for a widget kind derived from the image widget:
    // the class answers under that name (ending in "Class") and id.
    ImageWidgetClass(const char* typeName, uint typeId);

    // Appends "mode" (choices "opaque" 0, "blend" 1, "additive" 2), "src
    // alpha", "no wrap", "stretch", "flip u", "flip v" and "filter" to the
    // class (the video widgets' class takes them too); their positions.
    static ImageWidget::FlagProperties AddFlagProperties(BaseClass& cls);

    bool HasType(uint id) const override { return id == m_iTypeId || WidgetClass::HasType(id); }
    uint GetTypeID() const override { return m_iTypeId; }
    const char* GetTypeName() const override { return m_TypeName.cstr(); }

private:
    String m_TypeName;
    uint m_iTypeId;
};

} // namespace qlr
