// The engine's script context: loading, linking and the API's first
// declaration, listings, memory errors, waiting threads and worlds, the
// frame's globals, the run-time error report, the stack dump and the entity
// event dispatch.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "input/qlr_inputdevice.h"
#include "plat_socket.h"
#include "scriptapi_fixture.h"
#include "support/identity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class ContextTest : public ScriptAPITest {};

TEST_F(ContextTest, UnboundNativeLoadsOnlyWithoutTheLinkCheck)
{
    const char* script = "proto native int NoSuchNative(int a);\nint r;\nvoid main() { r = NoSuchNative(1); }\n";
    EXPECT_TRUE(Load(script, false));
    Recreate();
    EXPECT_FALSE(Load(script, true));
    bool reported = false;
    for (const std::string& line : Logged(4))
        reported = reported || line.find("Linker error: Function 'NoSuchNative' is not linked") != std::string::npos;
    EXPECT_TRUE(reported);
    // Declared but never called: the check passes.
    Recreate();
    EXPECT_TRUE(Load("proto native int NoSuchNative(int a);\nint r;\nvoid main() { r = 1; }\n", true));
}

TEST_F(ContextTest, SecondLoadBindsAgainWithoutDeclaringTheAPI)
{
    ASSERT_TRUE(Load("int a;\nvoid main() { a = EV_TOUCH; }\n"));
    EXPECT_TRUE(QuellarScriptContext::IsAPIDeclared());
    Class* root = context->GetRootEntityClass();
    ASSERT_NE(root, nullptr);
    const uint globals = context->GetGlobalVariables().Count();
    ASSERT_TRUE(Load("proto native int strlen(string s);\nint b;\nvoid second() { b = strlen(\"four\"); }\n", true,
                     "scripts/second.c"));
    // One new global: the script's own.
    EXPECT_EQ(context->GetGlobalVariables().Count(), globals + 1);
    EXPECT_EQ(identity::SerialOf(context->GetRootEntityClass()), identity::SerialOf(root));
    ASSERT_TRUE(Run("second"));
    EXPECT_EQ(IntOf("b"), 4);
}

TEST_F(ContextTest, CompileModuleBeforeAnyLoadHasNoEngineNames)
{
    ScriptModule* module = context->CreateModule("first", nullptr, 1 << 16);
    ASSERT_NE(module, nullptr);
    fsfix::Write(folder.File("data/scripts/plain.c"), "int a;\nvoid f() { a = 2; }\n");
    fsfix::Write(folder.File("data/scripts/engine.c"), "int a;\nvoid f() { a = EV_TOUCH; }\n");
    EXPECT_TRUE(context->CompileModule("scripts/plain.c", module, true));
    EXPECT_FALSE(context->CompileModule("scripts/engine.c", module, true));
    EXPECT_FALSE(QuellarScriptContext::IsAPIDeclared());
    EXPECT_EQ(context->FindType("_entity", false), nullptr);
    EXPECT_EQ(context->GetVariable("EV_TOUCH"), nullptr);
    module->Release();
}

TEST_F(ContextTest, ListingNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"scripts/script.c", "scripts/script.lst"},
        {"scripts/script", "scripts/script.lst"},
        {"scripts.v2/script", "scripts.v2/script.lst"},
        {"a.b.c", "a.b.lst"},
    };
    for (const auto& [file, listing] : cases)
        EXPECT_STREQ(QuellarScriptContext::GetListingName(file).cstr(), listing) << file;
    // A name as long as any: nothing is cut.
    const std::string longName = std::string(400, 'x') + ".c";
    EXPECT_EQ(std::string(QuellarScriptContext::GetListingName(longName.c_str()).cstr()),
              std::string(400, 'x') + ".lst");
}

TEST_F(ContextTest, ListingIsWrittenBesideTheScript)
{
    QuellarScriptContext::SetCompilerOptions(10, true);
    ASSERT_TRUE(Load("int a;\nvoid main() { a = 1; }\n", true, "scripts/listed.c"));
    QuellarScriptContext::SetCompilerOptions(10, false);
    namespace stdfs = std::filesystem;
    const bool written = stdfs::exists(folder.File("data/scripts/listed.lst")) ||
                         stdfs::exists(folder.File("profile/scripts/listed.lst"));
    EXPECT_TRUE(written);
}

TEST_F(ContextTest, MemoryErrors)
{
    context->FreeMem(nullptr);
    EXPECT_EQ(errors.First(), "Attempt to free NULL pointer");
    errors.reports.clear();
    const char* literal = context->AddString("static text");
    context->FreeMem(const_cast<char*>(literal));
    EXPECT_EQ(errors.First(), "Attempt to free pointer to static heap");
    EXPECT_STREQ(literal, "static text");
    errors.reports.clear();
    EXPECT_EQ(context->AllocMem(0xFFFFFFF8u, nullptr, "test", 1), nullptr);
    EXPECT_EQ(errors.First(), "Out of memory!");
}

TEST_F(ContextTest, ResultStringsKeepTheirBlocksAcrossLoads)
{
    ASSERT_TRUE(Load("proto string itoa(int i);\nproto string substr(string s, int a, int n);\n"));
    const Variable* itoa = context->GetFunction("itoa")->GetReturnVariable();
    const Variable* substr = context->GetFunction("substr")->GetReturnVariable();
    EXPECT_EQ(ScriptContext::MemSize(itoa->value.p), 32u);
    EXPECT_EQ(ScriptContext::MemSize(substr->value.p), 8192u);
    // A mark in the block is read there again after the load.
    static_cast<char*>(itoa->value.p)[20] = 'K';
    ASSERT_TRUE(Load("int z;\n", true, "scripts/again.c"));
    ASSERT_NE(itoa->value.p, nullptr);
    EXPECT_EQ(ScriptContext::MemSize(itoa->value.p), 32u);
    EXPECT_EQ(static_cast<const char*>(itoa->value.p)[20], 'K');
}

// --- waiting threads

const char* kWaiter = "int n;\nint gate;\nvoid Waiter()\n{\n    n = 1;\n    Wait(gate);\n    n = 3;\n}\n"
                      "void main() { thread Waiter(); }\n";

TEST_F(ContextTest, WaitingThreadWithoutWorldStaysWithTheContext)
{
    ASSERT_TRUE(Load(kWaiter));
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("n"), 1);
    ScriptThread* thread = context->GetFirstThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetOwnerKey(), 0u);
    Global("gate")->value.SetInt(1);
    context->ProcessThreads(0.0f, 0);
    EXPECT_EQ(IntOf("n"), 3);
}

TEST_F(ContextTest, WaitingThreadGoesToTheCurrentWorld)
{
    ASSERT_TRUE(Load(kWaiter));
    auto* world = new PlainWorld();
    world->SetCurrent();
    ASSERT_TRUE(Run());
    ScriptThread* thread = world->GetScriptThreads();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetOwnerKey(), world->GetThreadKey());
    Global("gate")->value.SetInt(1);
    context->ProcessThreads(0.0f, 0); // not this world's pass
    EXPECT_EQ(IntOf("n"), 1);
    context->ProcessThreads(0.0f, world->GetThreadKey());
    EXPECT_EQ(IntOf("n"), 3);
    EXPECT_EQ(world->GetScriptThreads(), nullptr);
    world->Release();
    EXPECT_EQ(BaseWorld::m_pCurrent, nullptr);
}

// A thread that still waits when its world goes keeps waiting for that
// world: a world made later in the same memory does not run it.
TEST_F(ContextTest, AWorldMadeInTheMemoryOfOneDoesNotRunItsThreads)
{
    ASSERT_TRUE(Load(kWaiter));
    alignas(PlainWorld) static unsigned char block[sizeof(PlainWorld)];
    auto* old = ::new (static_cast<void*>(block)) PlainWorld();
    old->SetCurrent();
    ASSERT_TRUE(Run());
    ASSERT_NE(old->GetScriptThreads(), nullptr);
    old->~PlainWorld();
    ASSERT_EQ(BaseWorld::m_pCurrent, nullptr);

    auto* next = ::new (static_cast<void*>(block)) PlainWorld();
    Global("gate")->value.SetInt(1);
    context->ProcessThreads(0.0f, next->GetThreadKey());
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_EQ(next->GetScriptThreads(), nullptr);
    next->~PlainWorld();
}

TEST_F(ContextTest, WorldListsThreadsByOwner)
{
    ASSERT_TRUE(Load("class _entity\n{\n}\nclass Mover extends _entity\n{\n    int step;\n    void Walk()\n    {\n"
                     "        step = 1;\n        Wait(step > 1);\n    }\n}\n"));
    auto* world = new PlainWorld();
    world->SetCurrent();
    Instance* mover = context->New("Mover", true, nullptr);
    ASSERT_NE(mover, nullptr);
    mover->CallMethod("Walk");
    ScriptThread* thread = mover->GetThreads();
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(EntitySerialOf(mover), 0u);
    EXPECT_EQ(EntitySerialOf(thread->GetOwner()), EntitySerialOf(mover));
    EXPECT_EQ(thread->GetOwnerKey(), world->GetThreadKey());
    EXPECT_EQ(world->GetScriptThreads(), nullptr);
    thread->Kill();
    context->ProcessThreads(0.0f, world->GetThreadKey());
    mover->Delete();
    world->UnloadEntities();
    world->Release();
}

// --- the frame

class TestInput : public InputDevice {
public:
    uint GetMouseButton(uint button) override { return button == 0 ? 0x80000001u : button == 2 ? 5u : 0u; }
    uint GetJoyLAxis(int, float* out, uint count) override
    {
        for (uint i = 0; i < count; ++i)
            out[i] = 0.5f * static_cast<float>(i + 1);
        return count;
    }
    uint GetJoySliders(int, float* out, uint count) override
    {
        for (uint i = 0; i < count; ++i)
            out[i] = 2.0f;
        return count;
    }
    uint GetJoyButtons(int, uchar* out, uint) override
    {
        out[0] = 1;
        out[1] = 0;
        out[2] = 200;
        return 3;
    }
};

TEST_F(ContextTest, FrameTime)
{
    ASSERT_TRUE(Load("int a;\n"));
    struct Case {
        double engineSlice;
        double worldSlice;
        bool world;
        float ftime;
    };
    const Case cases[] = {{0.0, 0.0, false, 1.0f},
                          {-3.0, 0.0, false, 1.0f},
                          {16.5, 0.0, false, 16.5f},
                          {16.5, 0.0, true, 1.0f},
                          {16.5, 0.05, true, 0.05f}};
    PlainWorld world;
    for (const Case& c : cases) {
        engine.slice = c.engineSlice;
        world.UpdateTimer(c.worldSlice, 0.0);
        context->Frame(c.world ? &world : nullptr);
        EXPECT_FLOAT_EQ(FloatOf("ftime"), c.ftime) << c.engineSlice << " " << c.worldSlice;
    }
}

TEST_F(ContextTest, FrameReadsTheInputDevice)
{
    ASSERT_TRUE(Load("int a;\n"));
    // No device: the input globals stay as they are.
    Global("LMB")->value.SetInt(7);
    context->Frame(nullptr);
    EXPECT_EQ(IntOf("LMB"), 7);

    auto* input = new TestInput();
    engine.input = input;
    int* buttons = static_cast<int*>(Global("JoyButtons")->value.p);
    buttons[3] = 9;
    context->Frame(nullptr);
    EXPECT_EQ(IntOf("LMB"), 1);
    EXPECT_EQ(IntOf("MMB"), 0);
    EXPECT_EQ(IntOf("RMB"), 0); // bit 31 only
    EXPECT_EQ(FloatsOf("JoyAxis", 3), (std::vector<float>{0.5f, 1.0f, 1.5f}));
    const std::vector<float> sliders = FloatsOf("JoySliders", 5);
    EXPECT_EQ(sliders, (std::vector<float>{2.0f, 2.0f, 2.0f, 2.0f, 0.0f}));
    EXPECT_EQ(buttons[0], 1);
    EXPECT_EQ(buttons[2], 200);
    EXPECT_EQ(buttons[3], 9);
    engine.input = nullptr;
    input->Release();
}

// --- errors and the stack dump

int AnswerWith(int, const char*, const char*, void* user)
{
    return *static_cast<int*>(user);
}

TEST_F(ContextTest, ErrorReportLogsAsksAndEndsOnAbort)
{
    context->SetVMErrorHandler(context->GetErrorReporter());
    struct Case {
        int answer;
        int result;
        bool fatal;
    };
    const Case cases[] = {{plat::MB_ANSWER_RETRY, 0, false},
                          {plat::MB_ANSWER_IGNORE, 2, false},
                          {plat::MB_ANSWER_ABORT, 1, true}};
    for (const Case& c : cases) {
        int answer = c.answer;
        plat::DialogHook previous = plat::SetDialogHook(AnswerWith, &answer);
        engine.errorLog.clear();
        engine.fatal.clear();
        log.lines.clear();
        EXPECT_EQ(context->GetErrorReporter()->Report("it broke"), c.result);
        plat::SetDialogHook(previous, nullptr);
        EXPECT_EQ(Logged(4), std::vector<std::string>{"it broke"});
        EXPECT_EQ(engine.errorLog, std::vector<std::string>{"it broke"});
        EXPECT_EQ(engine.fatal.size(), c.fatal ? 1u : 0u);
    }
    // Headless without a hook, the dialog answers Abort.
    plat::DialogHook previous = plat::SetDialogHook(nullptr, nullptr);
    engine.fatal.clear();
    context->Error("Stack overflow");
    plat::SetDialogHook(previous, nullptr);
    ASSERT_EQ(engine.fatal.size(), 1u);
    EXPECT_EQ(engine.fatal[0].rfind("Stack overflow", 0), 0u);
}

TEST_F(ContextTest, DumpStackNamesEachScriptFrame)
{
    ASSERT_TRUE(
        Load("proto void DumpStack();\nvoid Inner()\n{\n    DumpStack();\n}\nvoid main()\n{\n    Inner();\n}\n"));
    log.lines.clear();
    ASSERT_TRUE(Run());
    const std::vector<std::string> lines = Logged(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "   -- Stack trace --");
    EXPECT_EQ(lines[1].rfind("   Inner() ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("test.c : 4"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("   main() ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("test.c : 8"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "   -----------------");
}

// --- entity events

// Return statements end their line: the closing braces follow on the next.
const char* kEntities =
    "proto native void MarkDeleted(_entity e);\n"
    "proto string substr(string s, int a, int n);\n"
    "int log;\nstring kept;\n"
    "class _entity\n{\n"
    "    string _name;\n"
    "    int EOnTouch(_entity other, int extra) { return 0;\n    }\n"
    "    int EOnQuiet() { return 0;\n    }\n"
    "}\n"
    "class Plain extends _entity\n{\n}\n"
    "class A extends _entity\n{\n"
    "    _entity seen;\n    int extra;\n"
    "    int EOnTouch(_entity other, int extra2)\n    {\n"
    "        log = log * 10 + 1; seen = other; extra = extra2;\n        return 11;\n    }\n"
    "    int EOnQuiet()\n    {\n        string s = \"local\"; kept = s; log = log * 10 + 7;\n        return 7;\n    "
    "}\n"
    "}\n"
    "class B extends A\n{\n}\n"
    "class C extends B\n{\n"
    "    int EOnTouch(_entity other, int extra2)\n    {\n        log = log * 10 + 2;\n        return 22;\n    }\n"
    "}\n"
    "class Quitter extends _entity\n{\n"
    "    int EOnTouch(_entity other, int extra2)\n    {\n"
    "        log = log * 10 + 3; MarkDeleted(this);\n        return 33;\n    }\n"
    "}\n"
    "class Late extends Quitter\n{\n"
    "    int EOnTouch(_entity other, int extra2)\n    {\n        log = log * 10 + 4;\n        return 44;\n    }\n"
    "}\n"
    "class Faulty extends _entity\n{\n"
    "    int EOnTouch(_entity other, int extra2)\n    {\n        kept = substr(\"a\", 5, 1);\n        return 1;\n   "
    " }\n"
    "}\n";

void MarkDeleted(Entity* entity)
{
    if (entity)
        entity->SetFlags(TFL_DELETED);
}

void BindMarkDeleted(QuellarScriptContext* context)
{
    scriptlib::BindTyped(context, "MarkDeleted", MarkDeleted);
}

class EventTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        QuellarScriptContext::AddNativeBinder(BindMarkDeleted);
        ASSERT_TRUE(Load(kEntities)) << LogText();
        other = Spawn("Plain");
    }
    void TearDown() override
    {
        // Entities the script marked deleted are given back directly: their
        // class refuses to delete them again.
        for (Entity* e : spawned) {
            if (e->IsDeleted())
                context->FreeInstance(e, false);
            else
                e->Delete();
        }
        QuellarScriptContext::RemoveNativeBinder(BindMarkDeleted);
        ContextTest::TearDown();
    }
    Entity* Spawn(const char* cls)
    {
        auto* e = static_cast<Entity*>(context->New(cls, true, nullptr));
        EXPECT_NE(e, nullptr) << cls;
        spawned.push_back(e);
        return e;
    }
    int Send(Entity* entity, uint bit, std::uintptr_t extra = 0)
    {
        Global("log")->value.SetInt(0);
        return context->GetEventDispatcher()->HandleEvent(EntityEvent(entity, other, bit, extra));
    }

    Entity* other = nullptr;
    std::vector<Entity*> spawned;
};

TEST_F(EventTest, MethodsRunFromTheRootSideOnce)
{
    struct Case {
        const char* cls;
        uint bit;
        int result;
        int log;
    };
    const Case cases[] = {
        {"Plain", 1, 0, 0},    // only the root implements it
        {"A", 1, 11, 1},       // its own
        {"B", 1, 11, 1},       // shared with A: once
        {"C", 1, 22, 12},      // A's, then C's
        {"Late", 1, 33, 3},    // deleted by Quitter's: Late's never runs
        {"A", 0, 0, 0},        // no event bit
        {"A", 1u << 20, 0, 0}, // past the root's methods
        {"A", 2 | 1, 7, 7},    // the highest bit counts
    };
    for (const Case& c : cases) {
        Entity* e = Spawn(c.cls);
        EXPECT_EQ(Send(e, c.bit), c.result) << c.cls << " " << c.bit;
        EXPECT_EQ(IntOf("log"), c.log) << c.cls << " " << c.bit;
    }
}

TEST_F(EventTest, ParametersOnlyWhereTheMethodHasThem)
{
    Entity* a = Spawn("A");
    EXPECT_EQ(Send(a, 1, 99), 11);
    Class* cls = a->GetClass();
    ASSERT_NE(identity::SerialOf(other), 0u);
    EXPECT_EQ(EntitySerialOf(a->GetIVariable(static_cast<uint>(cls->GetVariableIndex("seen")))->p),
              identity::SerialOf(other));
    EXPECT_EQ(a->GetIVariable(static_cast<uint>(cls->GetVariableIndex("extra")))->i, 99);
    // A method without parameters: its local keeps its own value.
    EXPECT_EQ(Send(a, 2), 7);
    EXPECT_EQ(TextOf("kept"), "local");
}

TEST_F(EventTest, ErrorInAnEntityMethodNamesTheEntity)
{
    Entity* e = Spawn("Faulty");
    IVariable* name = e->GetIVariable(static_cast<uint>(e->GetClass()->GetVariableIndex("_name")));
    ASSERT_TRUE(context->CopyString("door1", reinterpret_cast<char**>(&name->p), true));
    Send(e, 1);
    ASSERT_FALSE(errors.reports.empty());
    const std::string& report = errors.reports.front();
    EXPECT_EQ(report.rfind("Wrong parameter value", 0), 0u) << report;
    EXPECT_NE(report.find("\nClass:      'Faulty'\nEntity name:'door1'\n"), std::string::npos) << report;
    errors.reports.clear();
    ASSERT_TRUE(context->CopyString("", reinterpret_cast<char**>(&name->p), true));
    e->SetID(12);
    Send(e, 1);
    ASSERT_FALSE(errors.reports.empty());
    EXPECT_NE(errors.reports.front().find("\nEntity id:12\n"), std::string::npos) << errors.reports.front();
}

} // namespace

namespace {

TEST_F(ContextTest, TheStartScriptOfTheGameDataPrintsFib20)
{
    ASSERT_TRUE(fs->Add(QLR_GAME_DATA_DIR, 1, "game", 0));
    ASSERT_TRUE(context->LoadScript("$game:scripts/main.c", true)) << LogText();
    log.lines.clear();
    context->CallFunction("Start");
    EXPECT_EQ(Logged(0), std::vector<std::string>{"line = 'fib(20) = 6765'"});
    for (int i = 0; i < 3; ++i)
        context->CallFunction("Frame");
    EXPECT_EQ(IntOf("frames"), 3);
    EXPECT_TRUE(errors.reports.empty());
}

} // namespace

namespace {

// The settings element "scriptdebugger" configures the debugger link: off
// unless "enabled" is 1, a port outside 1 to 65535 keeps 1000, a host that
// is not local is refused unless "allowremote" is 1; an enabled link
// connects at once (here to a socket that listens on the loopback address).
TEST_F(ContextTest, DebuggerLinkFromTheSettings)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    const int port = ntohs(address.sin_port);
    int attempts = 0;
    plat::SetConnectHook([](const char*, int, void* user) { ++*static_cast<int*>(user); }, &attempts);

    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> attributes;
        bool enabled, remote, connected;
        int port;
        const char* host;
    };
    const std::string open = std::to_string(port);
    const Case cases[] = {
        {"on", {{"enabled", "1"}, {"host", "127.0.0.1"}, {"port", open}}, true, false, true, port, "127.0.0.1"},
        {"off", {{"enabled", "0"}, {"host", "127.0.0.1"}, {"port", open}}, false, false, false, port, "127.0.0.1"},
        {"off by default", {{"port", "77000"}}, false, false, false, 1000, "localhost"},
        {"other hosts allowed", {{"allowremote", "1"}}, false, true, false, 1000, "localhost"},
        {"remote refused", {{"enabled", "1"}, {"host", "192.0.2.1"}, {"port", open}}, true, false, false, port,
         "192.0.2.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recreate();
        TiXmlElement element("scriptdebugger");
        for (const auto& a : c.attributes)
            element.SetAttribute(a.first, a.second.c_str());
        engine.settings = &element;
        attempts = 0;
        context->InitDebuggerFromSettings();
        engine.settings = nullptr;
        const DebuggerSettings& settings = context->GetDebuggerSettings();
        EXPECT_EQ(settings.enabled, c.enabled);
        EXPECT_EQ(settings.allowRemote, c.remote);
        EXPECT_EQ(settings.port, c.port);
        EXPECT_STREQ(settings.host, c.host);
        EXPECT_EQ(context->IsDebuggerConnected(), c.connected);
        EXPECT_EQ(attempts, c.connected ? 1 : 0);
        context->RemoveDebugger();
    }
    // Without the element nothing changes.
    Recreate();
    context->InitDebuggerFromSettings();
    EXPECT_FALSE(context->GetDebuggerSettings().enabled);
    EXPECT_EQ(context->GetDebuggerLink(), nullptr);
    plat::SetConnectHook(nullptr, nullptr);
    close(listener);
}

} // namespace
