// Reads arbitrary bytes as a layout file: the tree loads or is refused,
// builds widgets, saves, and what was saved loads again into a tree of the
// same shape. Nesting stays within the loader's bound and nothing leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetsource.h"

using namespace qlr;

namespace {

// A second kind with a class of its own, so that layouts name two classes.
class FuzzButton : public Widget {
    QLR_TYPE_INFO(FuzzButton, Widget, 5002)
public:
    uint GetClassTypeID() const override { return 3900; }
};

class FuzzButtonClass : public WidgetClass {
    QLR_TYPE_INFO(FuzzButtonClass, WidgetClass, 3900)
};

IWidgetManager* Manager()
{
    static InstanceFactory<Widget> plain("Widget");
    static InstanceFactory<FuzzButton> button("FuzzButton");
    static IWidgetManager* manager = [] {
        auto* m = new IWidgetManager(nullptr, 1280, 720);
        m->GetFactories().Register(plain);
        m->GetFactories().Register(button);
        m->AddWidgetClass(new FuzzButtonClass());
        return m;
    }();
    return manager;
}

// The number of sources in the tree, and its depth.
void Shape(const WidgetSource* s, uint depth, uint& count, uint& deepest)
{
    for (; s; s = s->GetSibling()) {
        ++count;
        if (depth > deepest)
            deepest = depth;
        Shape(s->GetChildren(), depth + 1, count, deepest);
    }
}

WidgetSource* Load(IWidgetManager* manager, MemoryBuffer& buffer)
{
    buffer.Seek(0);
    CMemoryInputStream in(&buffer);
    return manager->LoadLayout(in, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    IWidgetManager* manager = Manager();
    MemoryBuffer input(static_cast<uint>(size + 1));
    input.Write(data, static_cast<uint>(size));
    WidgetSource* root = Load(manager, input);
    if (!root)
        return 0;
    uint count = 0, deepest = 0;
    Shape(root, 1, count, deepest);
    if (deepest > IWidgetManager::MAX_LAYOUT_DEPTH)
        __builtin_trap();

    const uint live = manager->GetNumLiveWidgets();
    if (Widget* built = manager->CreateWidgets(root, nullptr))
        built->DestroyWithChildren();
    if (manager->GetNumLiveWidgets() != live)
        __builtin_trap();

    MemoryBuffer saved;
    CMemoryOutputStream out(&saved);
    if (!manager->SaveLayout(out, root, nullptr))
        __builtin_trap();
    WidgetSource* again = Load(manager, saved);
    if (!again)
        __builtin_trap();
    uint count2 = 0, deepest2 = 0;
    Shape(again, 1, count2, deepest2);
    if (count2 != count || deepest2 != deepest)
        __builtin_trap();
    delete again;
    delete root;
    return 0;
}
