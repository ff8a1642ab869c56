#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_item.h"
#include "core/qlr_module.h"
#include "support/engine_fixture.h"
#include "support/render_fixture.h"
#include "core/qlr_serialize.h"
#include "common/qlr_stream.h"
#include "support/identity.h"

using namespace qlr;

namespace {

class NamedItem : public Item {
    QLR_TYPE_INFO(NamedItem, Item, 777)
};

class Factory : public ItemFactory {
public:
    Factory(const char* name, uint id, int tag) : ItemFactory(name, id), m_iTag(tag) {}
    BaseItem* CreateItem() override
    {
        auto* item = new NamedItem();
        item->SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(m_iTag)));
        return item;
    }
    int m_iTag;
};

int TagOf(BaseItem* item)
{
    int tag = item ? static_cast<int>(reinterpret_cast<intptr_t>(Item::SafeCast(item)->GetUserData())) : -1;
    if (item)
        Item::SafeCast(item)->Release();
    return tag;
}

// A module that is several things at once, and that logs what it is told.
class MultiModule : public Module {
public:
    MultiModule(std::vector<uint> types, std::string* log = nullptr, const char* name = "m")
        : m_Types(std::move(types)), m_pLog(log), m_pName(name)
    {
    }
    bool HasType(uint id) const override
    {
        for (uint type : m_Types)
            if (type == id)
                return true;
        return Module::HasType(id);
    }
    void OnInsert(SettingsElement*) override { Note("insert"); }
    void OnModuleInserted(Module* other) override { Note("inserted", other); }
    void OnModuleRemoved(Module* other) override { Note("removed", other); }
    void OnEvent(const Event& e) override { Note(e.GetTypeName()); }

    void Note(const char* what, Module* other = nullptr)
    {
        if (!m_pLog)
            return;
        *m_pLog += std::string(m_pName) + "." + what;
        if (other)
            *m_pLog += std::string("(") + static_cast<MultiModule*>(other)->m_pName + ")";
        *m_pLog += " ";
    }

    std::vector<uint> m_Types;
    std::string* m_pLog;
    const char* m_pName;
};

// The name a MultiModule was made with; "none" for no module.
const char* NameOf(const Module* module)
{
    return module ? static_cast<const MultiModule*>(module)->m_pName : "none";
}

// A module of a real module class that also claims a second type id.
template <class Base> class AlsoTyped : public Base {
public:
    template <class... Args> explicit AlsoTyped(uint extra, Args... args) : Base(args...), m_iExtra(extra) {}
    bool HasType(uint id) const override { return id == m_iExtra || Base::HasType(id); }
    uint m_iExtra;
};

class TestInput : public InputDeviceService {
public:
    bool KeyState(uint, bool) override { return false; }
    void KeyClear(uint) override {}
};

class TestResources : public ResourceManagerService {
public:
    void Update(uint64, uint) override {}
};

Module* MakeModule(uint first, uint second)
{
    switch (first) {
    case MODULE_INPUTDEVICE:
        return new AlsoTyped<TestInput>(second);
    case MODULE_RENDERER:
        return new AlsoTyped<IRenderer>(second);
    case MODULE_RESOURCEMANAGER:
        return new AlsoTyped<TestResources>(second);
    case MODULE_FILESYSTEM:
        return new AlsoTyped<IFileSystemPosix>(second, nullptr, false, 4);
    case MODULE_WIDGETMANAGER:
        return new AlsoTyped<IWidgetManager>(second, nullptr, 1024, 768);
    default:
        return new MultiModule({first, second});
    }
}

} // namespace

TEST(TypeInfo, HasTypeCastAndSafeCast)
{
    Item item;
    Module module;
    Event event;
    ReloadShadersEvent reload;

    EXPECT_FALSE(BaseItem().HasType(0));
    EXPECT_STREQ(BaseItem().GetTypeName(), "BaseItem");
    EXPECT_TRUE(item.HasType(0));
    EXPECT_FALSE(item.HasType(100000));
    EXPECT_STREQ(item.GetTypeName(), "Item");
    EXPECT_TRUE(module.HasType(100000));
    EXPECT_TRUE(module.HasType(0));
    EXPECT_EQ(module.GetTypeID(), 100000u);
    EXPECT_STREQ(module.GetTypeName(), "Module");
    EXPECT_TRUE(reload.HasType(20003));
    EXPECT_TRUE(reload.HasType(20001));
    EXPECT_FALSE(event.HasType(0));
    EXPECT_STREQ(reload.GetTypeName(), "ReloadShadersEvent");

    // A cast that succeeds reaches the object itself: its name and type.
    module.SetName("the module");
    EXPECT_EQ(Module::SafeCast(&item), nullptr);
    ASSERT_NE(Item::SafeCast(&module), nullptr);
    EXPECT_STREQ(Item::SafeCast(&module)->GetName().cstr(), "the module");
    EXPECT_EQ(Module::SafeCast(static_cast<BaseItem*>(nullptr)), nullptr);
    ASSERT_NE(Event::SafeCast(&reload), nullptr);
    EXPECT_STREQ(Event::SafeCast(&reload)->GetTypeName(), "ReloadShadersEvent");
    EXPECT_EQ(ReloadShadersEvent::SafeCast(&event), nullptr);
    const BaseItem* constModule = &module;
    ASSERT_NE(Module::SafeCast(constModule), nullptr);
    EXPECT_STREQ(Module::SafeCast(constModule)->GetName().cstr(), "the module");
}

TEST(TypeInfo, ItemNameUserDataSwapAndCopy)
{
    Item a;
    Item b;
    a.SetName("alpha");
    int tag = 11;
    a.SetUserData(&tag);
    b.AddRef();
    a.Swap(b);
    EXPECT_STREQ(a.GetName().cstr(), "");
    EXPECT_STREQ(b.GetName().cstr(), "alpha");
    ASSERT_NE(b.GetUserData(), nullptr);
    EXPECT_EQ(*static_cast<int*>(b.GetUserData()), 11);
    EXPECT_EQ(a.GetUserData(), nullptr);
    EXPECT_EQ(a.RefCount(), 1); // counts stay with their objects
    EXPECT_EQ(b.RefCount(), 2);

    Item copy(b); // copies count, user data and name
    EXPECT_EQ(copy.RefCount(), 2);
    EXPECT_STREQ(copy.GetName().cstr(), "alpha");
    b.SetName(nullptr);
    EXPECT_STREQ(b.GetName().cstr(), "");
    b.Unref();

    // Class-level allocation goes through the memory manager.
    int before = MemoryManager::GetTotalAllocations();
    Item* heap = new Item();
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), before + 1);
    heap->Release();
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), before);
}

TEST(Factories, RegisterUnregisterAndCreate)
{
    Factory first("Ship", 1, 1), second("Plane", 2, 2), third("Boat", 3, 3), sameName("Ship", 4, 4);
    ClassFactoryCollection collection;
    collection.Register(first);
    collection.Register(second);
    collection.Register(first); // twice: one entry
    collection.Register(third);
    ASSERT_EQ(collection.GetNumFactories(), 3u);

    collection.Unregister(first); // the last one moves into its place
    ASSERT_EQ(collection.GetNumFactories(), 2u);
    EXPECT_EQ(collection.GetFactory(0)->GetTypeID(), 3u);
    EXPECT_EQ(collection.GetFactory(1)->GetTypeID(), 2u);
    EXPECT_EQ(TagOf(collection.Create(CStr("Plane"))), 2);
    EXPECT_EQ(TagOf(collection.Create(3u)), 3);
    EXPECT_EQ(collection.Create(CStr("Ship")), nullptr);
    EXPECT_EQ(collection.Create(1u), nullptr);

    collection.Unregister(third); // the moved factory's index entry is right
    ASSERT_EQ(collection.GetNumFactories(), 1u);
    EXPECT_EQ(collection.GetFactory(0)->GetTypeID(), 2u);
    collection.Unregister(third); // absent: nothing happens
    EXPECT_EQ(collection.GetNumFactories(), 1u);

    collection.Register(first);
    collection.Register(sameName);
    EXPECT_EQ(TagOf(collection.Create(CStr("Ship"))), 1); // the first registered wins
    EXPECT_EQ(TagOf(collection.Create(4u)), 4);
    EXPECT_EQ(collection.Create(CStr()), nullptr);
}

// Which shortcut a module lands in, for modules of one or two types. The
// engine tests the types in a fixed order; the first match wins.
TEST(Modules, InsertModuleShortcutOrder)
{
    struct Case {
        std::vector<uint> types;
        const char* shortcut;
    } cases[] = {
        {{100009, 100006}, "input"},     {{100006, 8500}, "render"},      {{8500, 100002}, "sound"},
        {{100002, 100001}, "particles"}, {{100001, 100005}, "resources"}, {{100005, 100013}, "materials"},
        {{100013, 100003}, "files"},     {{100003, 100019}, "decals"},    {{100019, 100023}, "animation"},
        {{100023, 100021}, "entities"},  {{100021, 100022}, "worlds"},    {{100022, 100014}, "physics"},
        {{100014, 100016}, "widgets"},   {{100016}, "pipeline"},          {{12345}, "none"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
        Module* module = MakeModule(c.types[0], c.types.size() > 1 ? c.types[1] : 0);
        ASSERT_TRUE(engine->InsertModule(module));
        EXPECT_EQ(module->GetEngine(), engine.get());
        std::string found;
        auto check = [&](const void* shortcut, const char* name) {
            if (shortcut == module)
                found += found.empty() ? name : std::string("+") + name;
        };
        check(engine->GetInputDevice(), "input");
        check(engine->GetRender(), "render");
        check(engine->GetSoundSystem(), "sound");
        check(engine->GetParticleSystem(), "particles");
        check(engine->GetResourceManager(), "resources");
        check(engine->GetMaterialSystem(), "materials");
        check(engine->GetFileSystem(), "files");
        check(engine->GetDecalManager(), "decals");
        check(engine->GetAnimationSystem(), "animation");
        check(engine->GetEntityManager(), "entities");
        check(engine->GetWorldManager(), "worlds");
        check(engine->GetPhysicsManager(), "physics");
        check(engine->GetWidgetManager(), "widgets");
        check(engine->GetPipeline(), "pipeline");
        EXPECT_EQ(found.empty() ? std::string("none") : found, c.shortcut) << "types " << c.types[0];
        module->SetName("probe");
        ASSERT_NE(engine->FindModule(c.types[0]), nullptr);
        EXPECT_STREQ(engine->FindModule(c.types[0])->GetName().cstr(), "probe");
    }
}

TEST(Modules, WidgetManagerGetsConsole)
{
    std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
    IRenderer* render = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(render, nullptr);
    auto* widgets = static_cast<IWidgetManager*>(CreateWidgetManager(nullptr, 1280, 720));
    ASSERT_TRUE(engine->InsertModule(render));
    ASSERT_TRUE(engine->InsertModule(widgets));
    // The manager took the renderer's size; the console is a top-level
    // widget over its upper half, drawn last.
    EXPECT_EQ(widgets->GetWidth(), 800);
    auto* console = static_cast<ConsoleWidget*>(engine->GetConsoleWidget());
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(console->HasType(WIDGETTYPE_CONSOLEWIDGET));
    EXPECT_TRUE(widgets->IsLive(static_cast<Widget*>(console)));
    EXPECT_EQ(identity::SerialOf(widgets->GetFirstChild()), identity::SerialOf(static_cast<Widget*>(console)));
    EXPECT_EQ(console->GetRect().width, static_cast<float>(widgets->GetWorkspaceWidth()));
    EXPECT_EQ(console->GetRect().height, static_cast<float>(widgets->GetWorkspaceHeight() / 2));
    EXPECT_EQ(console->GetFlags(), 0x14400cu);
    EXPECT_EQ(console->GetColor(), 0xbf7f7f7fu);
    EXPECT_EQ(console->GetSort(), 0x7fffffff);
    // Without a resource manager its background does not load; the
    // engine's first line is its newest row.
    EXPECT_EQ(console->GetImageTexture(0), nullptr);
    EXPECT_STREQ(console->GetRow(uint(console->GetNextRow() - 1)), "Quellar engine ver.: 3.0");
    // Fonts load with the widget drawing: none yet.
    EXPECT_EQ(engine->GetSystemFont(), nullptr);

    // Removing it forgets the console; the module is the caller's.
    EXPECT_TRUE(engine->RemoveModule(widgets));
    EXPECT_EQ(engine->GetWidgetManager(), nullptr);
    EXPECT_EQ(engine->GetConsoleWidget(), nullptr);
    EXPECT_EQ(widgets->GetEngine(), nullptr);
    widgets->Release();
}

TEST(Modules, InsertRemoveNotificationsAndShortcuts)
{
    std::string log;
    std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
    auto* a = new MultiModule({8500}, &log, "a");
    auto* b = new MultiModule({}, &log, "b");
    auto* c = new MultiModule({100003}, &log, "c");
    ASSERT_TRUE(engine->InsertModule(a));
    ASSERT_TRUE(engine->InsertModule(b));
    ASSERT_TRUE(engine->InsertModule(c));
    EXPECT_FALSE(engine->InsertModule(b)); // twice: refused, nothing changes
    EXPECT_EQ(log, "a.insert b.insert a.inserted(b) c.insert a.inserted(c) b.inserted(c) ");
    EXPECT_EQ(engine->GetNumModules(), 3u);

    log.clear();
    EXPECT_TRUE(engine->RemoveModule(a)); // the last module moves into its place
    EXPECT_EQ(log, "c.removed(a) b.removed(a) ");
    EXPECT_EQ(engine->GetSoundSystem(), nullptr); // no shortcut keeps pointing at it
    EXPECT_STREQ(NameOf(engine->GetDecalManager()), "c");
    EXPECT_EQ(engine->FindModule(8500), nullptr);
    EXPECT_FALSE(engine->RemoveModule(a));
    a->Release();
}

namespace {

struct Reentrant : EventHandler {
    Engine* engine = nullptr;
    std::string* log = nullptr;
    const char* name = "";
    int HandleEvent(const Event& e) override
    {
        *log += std::string(name) + ":" + e.GetTypeName();
        if (engine->IsSendingEvent(20001) && engine->IsSendingEvent(20003))
            *log += "(both)";
        *log += " ";
        if (e.GetTypeID() == 20001)
            engine->SendEvent(ReloadShadersEvent());
        return 1;
    }
};

} // namespace

TEST(Events, HandlersInPointerOrderAndReentrantDispatch)
{
    std::string log;
    std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
    Reentrant handlers[2];
    handlers[0].name = "low";
    handlers[1].name = "high";
    for (Reentrant& h : handlers) {
        h.engine = engine.get();
        h.log = &log;
    }
    auto* module = new MultiModule({}, &log, "mod");
    engine->InsertModule(module);
    log.clear();
    // Registered out of order: dispatch goes by ascending address.
    EXPECT_TRUE(engine->AddEventHandler(&handlers[1]));
    EXPECT_TRUE(engine->AddEventHandler(&handlers[0]));
    EXPECT_FALSE(engine->AddEventHandler(&handlers[0]));

    engine->SendEvent(Event());
    // Each inner dispatch completes before the outer one goes on.
    EXPECT_EQ(log, "low:Event low:ReloadShadersEvent(both) high:ReloadShadersEvent(both) mod.ReloadShadersEvent "
                   "high:Event low:ReloadShadersEvent(both) high:ReloadShadersEvent(both) mod.ReloadShadersEvent "
                   "mod.Event ");
    EXPECT_FALSE(engine->IsSendingEvent(20001));

    EXPECT_TRUE(engine->RemoveEventHandler(&handlers[0]));
    EXPECT_FALSE(engine->RemoveEventHandler(&handlers[0]));
    EXPECT_TRUE(engine->RemoveEventHandler(&handlers[1]));
}

namespace {

constexpr uint ITEM_TYPE = 0x4D455449; // "ITEM"

class ItemReader : public SerializeInputAdapter {
public:
    using SerializeInputAdapter::SerializeInputAdapter;
    std::vector<Item*> items;
    ~ItemReader() override
    {
        for (Item* item : items)
            item->Release();
    }
    // A forward reference gives its object the reference's type ("UDTA"
    // here): the class name decides.
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (!className || std::strcmp(className, "Item") != 0)
            return nullptr;
        items.push_back(static_cast<Item*>(SerializeFactory::Create(className, type)));
        return items.back();
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (object)
            static_cast<Item*>(object)->Serialize(*this);
    }
};

} // namespace

// User data, count and name go out in that order; reading back links the
// user data to the restored object and names the item, keeping the live count.
TEST(TypeInfo, ItemSerializeRoundTrip)
{
    // Saves name the classes they may create.
    SerializeFactory::Register("Item", [](uint, const char*) -> void* { return new Item(); });
    IStaticBuffer pool(4096, false);
    Item first, second;
    first.SetName("first");
    first.SetUserData(&second);
    first.AddRef();
    second.SetName("second");

    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    {
        SerializeOutputAdapter out(ITEM_TYPE, 1, 0, &stream);
        out.SetStaticBuffer(&pool);
        const char* className = pool.AddString("Item");
        for (Item* item : {&first, &second}) {
            out.BeginObject(ITEM_TYPE, className, item);
            item->Serialize(out);
            out.EndObject();
        }
        out.Close();
    }
    first.Unref();

    buffer.Seek(0);
    CMemoryInputStream input(&buffer);
    IStaticBuffer readPool(4096, false);
    ItemReader in(ITEM_TYPE, 1, 0, &input, &readPool);
    ASSERT_TRUE(in.IsValid());
    ASSERT_TRUE(in.CreateAllObjects());
    ASSERT_TRUE(in.RestoreAllObjects());
    EXPECT_FALSE(in.HasReadError());
    ASSERT_EQ(in.items.size(), 2u);
    EXPECT_STREQ(in.items[0]->GetName().cstr(), "first");
    EXPECT_STREQ(in.items[1]->GetName().cstr(), "second");
    ASSERT_NE(in.items[0]->GetUserData(), nullptr);
    EXPECT_STREQ(static_cast<Item*>(in.items[0]->GetUserData())->GetName().cstr(), "second");
    EXPECT_EQ(in.items[1]->GetUserData(), nullptr);
    EXPECT_EQ(in.items[0]->RefCount(), 1);
    SerializeFactory::Unregister("Item");
}
