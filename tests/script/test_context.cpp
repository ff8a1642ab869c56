#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "script_fixture.h"
#include "support/instance_identity.h"
#include "script/qlr_scriptvalue.h"

using namespace qlr;
using namespace qlr_test;
using identity::IsSameText;
using identity::IsSameVariable;
using identity::ThreadUseOf;

namespace {

class Context : public ScriptTest {
protected:
    // Whether other is this test's context: a text pooled through it is
    // found in this one.
    bool IsThisContext(ScriptContext* other, const char* probe)
    {
        if (!other || context->FindString(probe))
            return false;
        other->AddString(probe);
        return context->FindString(probe) != nullptr;
    }
    // The blocks the context gave back to memory, by the texts they hold
    // (kept, not freed, while `keep` is set).
    std::vector<std::string> FreedTexts() const
    {
        std::vector<std::string> texts;
        for (void* block : context->freed)
            texts.emplace_back(static_cast<const char*>(block));
        return texts;
    }
};

void Nothing() {}

TEST_F(Context, BuiltInsAfterConstruction)
{
    const char* names[] = {"int", "float", "vector", "string", "void", "class", "class&", "func"};
    const VType kinds[] = {VT_INT, VT_FLOAT, VT_VECTOR, VT_STRING, VT_VOID, VT_CLASS, VT_CLASSREF, VT_FUNC};
    for (uint i = 0; i < 8; ++i) {
        VarType* type = context->GetVarType(i);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->GetName(), names[i]);
        EXPECT_EQ(type->GetVType(), kinds[i]);
        EXPECT_EQ(type->GetIndex(), i);
        EXPECT_EQ(type->GetSize(), ElementWidth(kinds[i]));
    }
    EXPECT_TRUE(IsSameVariable(context->GetVariable("this"), context->GetThis()));
    EXPECT_EQ(context->GetThis()->flags, VF_PROTECTED | VF_GLOBAL);
    EXPECT_EQ(context->GetVariable("__void")->flags, VF_CONST | VF_GLOBAL);

    Variable* m3 = context->GetRegister(ScriptContext::REG_INT, 3);
    EXPECT_STREQ(m3->name, "@m03");
    EXPECT_EQ(m3->memberIndex, -1);
    ASSERT_NE(m3->module, nullptr);
    EXPECT_EQ(m3->module->GetParentModule(), nullptr); // the root
    EXPECT_EQ(identity::ModuleNameOf(m3->module), identity::ModuleNameOf(context));
    Variable* v15 = context->GetRegister(ScriptContext::REG_VECTOR, 15);
    EXPECT_STREQ(v15->name, "@v15");
    EXPECT_TRUE(v15->IsPtr());
    EXPECT_EQ(v15->ArraySize(), 3u);
    EXPECT_TRUE(context->IsStatic(v15->value.p));
    EXPECT_TRUE(IsSameText(context->GetEmptyString(),
                           context->GetRegister(ScriptContext::REG_STRING, 0)->value.GetString()));
    EXPECT_STREQ(context->GetRegister(ScriptContext::REG_FLOAT, 9)->name, "@f09");
    EXPECT_STREQ(context->GetRegister(ScriptContext::REG_CLASS, 1)->name, "@c01");

    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(context->GetSharedInt(d)->value.GetInt(), d);
    EXPECT_EQ(context->GetSharedFloat(true)->value.GetFloat(), 1.0f);
    EXPECT_STREQ(context->GetSharedEmptyString()->value.GetString(), "");
    const float* zero = static_cast<const float*>(context->GetSharedZeroVector()->value.p);
    EXPECT_EQ(zero[0] + zero[1] + zero[2], 0.0f);

    ScriptThread* base = context->GetCurrThread();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetState(), ScriptThread::ST_MAIN);
    EXPECT_EQ(base->GetStackPos(), 0);
    EXPECT_TRUE(IsThisContext(base->GetScriptContext(), "the thread's context"));
    EXPECT_TRUE(IsThisContext(ScriptContext::m_pCurrent, "the current context"));

    // A pool too small for the built-ins gives a context that says so.
    StaticBuffer* small = CreateStaticBuffer(256, 0);
    LogCapture log;
    {
        ScriptContext cramped(small);
        EXPECT_FALSE(cramped.IsInitialized());
    }
    EXPECT_EQ(log.lines.size(), 1u);
    delete small;
}

TEST_F(Context, StringBlocksAndFreeLists)
{
    char* three = context->AllocString(3, "ab");
    EXPECT_EQ(ScriptContext::MemSize(three), 8u);
    EXPECT_STREQ(three, "ab");
    context->FreeString(three);
    EXPECT_EQ(context->GetFreeStringCount(0), 1u);
    // Class 0 serves 1 to 15 bytes: a cached block is taken when it is big
    // enough.
    char* fifteen = context->AllocString(15, nullptr);
    EXPECT_GE(ScriptContext::MemSize(fifteen), 15u);
    EXPECT_EQ(context->GetFreeStringCount(0), 1u); // the cached block is too small
    const uint memory = context->GetStats()->memory;
    char* eight = context->AllocString(8, nullptr);
    EXPECT_EQ(context->GetFreeStringCount(0), 0u); // the cached block serves it
    EXPECT_EQ(ScriptContext::MemSize(eight), 8u);
    EXPECT_EQ(context->GetStats()->memory, memory);
    context->FreeString(eight);
    context->FreeString(fifteen);
    EXPECT_EQ(context->GetFreeStringCount(0), 2u);

    // Class 0 keeps 32 blocks; the 33rd goes back to memory.
    std::vector<char*> texts = {context->AllocString(8, nullptr), context->AllocString(15, nullptr)};
    for (int i = 2; i < 33; ++i)
        texts.push_back(context->AllocString(5, "text"));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string label = "#" + std::to_string(i); // four bytes at most
        std::memcpy(texts[i], label.c_str(), label.size() + 1);
    }
    context->freed.clear();
    context->keep = true;
    for (char* t : texts)
        context->FreeString(t);
    EXPECT_EQ(context->GetFreeStringCount(0), 32u);
    EXPECT_EQ(FreedTexts(), std::vector<std::string>{"#32"});

    // 230 and 300 bytes fall in classes that keep nothing.
    context->freed.clear();
    char* mid = context->AllocString(230, nullptr);
    char* big = context->AllocString(300, nullptr);
    std::strcpy(mid, "mid");
    std::strcpy(big, "big");
    context->FreeString(mid);
    context->FreeString(big);
    EXPECT_EQ(FreedTexts(), (std::vector<std::string>{"mid", "big"}));
    context->keep = false;
    EXPECT_EQ(context->GetFreeStringCount(14) + context->GetFreeStringCount(15), 0u);

    // A cached block serves a later request that fits it.
    char* twenty = context->AllocString(20, nullptr);
    const uint twentyClass = ScriptContext::StringSizeClass(ScriptContext::MemSize(twenty));
    const uint cached = context->GetFreeStringCount(twentyClass);
    twenty[12] = 'Q'; // past the free list's link
    context->FreeString(twenty);
    EXPECT_EQ(context->GetFreeStringCount(twentyClass), cached + 1);
    char* thirty = context->AllocString(30, nullptr);
    EXPECT_EQ(context->GetFreeStringCount(twentyClass), cached + 1); // too small for it
    const uint memory20 = context->GetStats()->memory;
    char* eighteen = context->AllocString(18, nullptr);
    EXPECT_EQ(context->GetFreeStringCount(twentyClass), cached);
    EXPECT_EQ(context->GetStats()->memory, memory20);
    EXPECT_EQ(eighteen[12], 'Q'); // the block given back
    context->FreeString(thirty);
    context->FreeString(eighteen);

    // The shared empty string and literals are never released.
    context->freed.clear();
    const uint before = context->GetFreeStringCount(0);
    context->FreeString(context->GetEmptyString());
    context->FreeString(context->AddString("literal"));
    context->FreeString(nullptr);
    EXPECT_EQ(context->GetFreeStringCount(0), before);
    EXPECT_TRUE(context->freed.empty());

    // A block too small to hold the list link is freed, never cached.
    char* tiny = static_cast<char*>(context->AllocMem(4, "abc", __FILE__, __LINE__));
    context->keep = true;
    context->FreeString(tiny);
    EXPECT_EQ(FreedTexts(), std::vector<std::string>{"abc"});
    context->keep = false;
}

TEST_F(Context, CopyStringSharesLiteralsAndCopiesTheRest)
{
    const char* literal = context->AddString("a literal");
    char* word = Text("allocated", 32);
    context->freed.clear();
    ASSERT_TRUE(context->CopyString(literal, &word, false));
    EXPECT_TRUE(IsSameText(literal, word));
    EXPECT_EQ(context->GetFreeStringCount(2), 1u); // the old text went back

    // Forced: the literal is copied, into the existing buffer when it fits.
    char* buffer = Text("old", 32);
    word = buffer;
    ASSERT_TRUE(context->CopyString(literal, &word, true));
    EXPECT_TRUE(IsSameText(buffer, word));
    EXPECT_STREQ(word, "a literal");

    // An allocated source is copied; a buffer too small is replaced.
    char* source = Text("a longer text than the small buffer holds");
    char* small = Text("tiny", 8);
    ASSERT_TRUE(context->CopyString(source, &small, false));
    EXPECT_FALSE(IsSameText(source, small));
    EXPECT_STREQ(small, source);
    EXPECT_EQ(context->GetFreeStringCount(0), 1u);

    char* empty = context->GetEmptyString();
    ASSERT_TRUE(context->CopyString(nullptr, &empty, false));
    EXPECT_TRUE(IsSameText(context->GetEmptyString(), empty));
    for (char* t : {word, source, small})
        context->FreeString(t);
}

TEST_F(Context, StaticBuffersAndMemory)
{
    ScriptModule* module = context->CreateModule("m", nullptr, 4096);
    const auto* base = module->GetStaticBuffer()->GetData();
    EXPECT_FALSE(context->IsStatic(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(base) - 1)));
    EXPECT_TRUE(context->IsStatic(base)); // the module's name lies there
    EXPECT_FALSE(context->IsStatic(base + module->GetStaticBuffer()->Allocated()));
    EXPECT_TRUE(context->IsStatic(context->GetEmptyString()));
    EXPECT_FALSE(context->IsStatic(nullptr));
    int local = 0;
    EXPECT_FALSE(context->IsStatic(&local));
    module->Release();
    EXPECT_FALSE(context->IsStatic(base));

    const uint memory = context->GetStats()->memory;
    void* block = context->AllocMem(100, nullptr, __FILE__, __LINE__);
    EXPECT_EQ(ScriptContext::MemSize(block), 100u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(context->GetStats()->memory, memory + 100 + ScriptContext::MEM_HEADER);
    const char source[5] = "abcd";
    char* copy = static_cast<char*>(context->AllocMem(5, source, __FILE__, __LINE__));
    EXPECT_STREQ(copy, "abcd");
    context->FreeMem(block);
    context->FreeMem(copy);
    EXPECT_EQ(context->GetStats()->memory, memory);

    // Thread records come from script memory and go back with the threads.
    ScriptThread* base0 = context->GetCurrThread();
    ScriptThread* worker = context->CreateThread(true);
    EXPECT_EQ(worker->GetState(), ScriptThread::ST_THREAD);
    ASSERT_NE(ThreadUseOf(worker), 0u);
    EXPECT_EQ(ThreadUseOf(context->GetCurrThread()), ThreadUseOf(worker));
    EXPECT_GT(context->GetStats()->memory, memory);
    context->CleanupThreads();
    EXPECT_EQ(context->GetCurrThread(), nullptr);
    EXPECT_LT(context->GetStats()->memory, memory);
    EXPECT_NE(context->CreateThread(false), nullptr);
    (void)base0;
}

TEST_F(Context, CallStackOverHandPushedFrames)
{
    char text[512];
    std::strcpy(text, "untouched");
    ScriptThread* thread = context->GetCurrThread();
    EXPECT_EQ(context->GetCallStack(text, sizeof text), 0u);
    EXPECT_STREQ(text, "");

    ScriptModule* module = context->CreateModule("game", nullptr, 8192);
    auto* code = static_cast<const char*>(module->GetStaticBuffer()->AllocData(64));
    const uint start = static_cast<uint>(code - reinterpret_cast<const char*>(module->GetStaticBuffer()->GetData()));
    auto* info = new DebugInfo();
    info->AddDebugLine("a.c", 10, start);
    info->AddDebugLine("a.c", 20, start + 16);
    info->AddDebugLine("b.c", 5, start + 32);
    module->SetDebugInfo(info);
    ScriptModule* other = context->CreateModule("plain", nullptr, 4096);

    Funct* first = AddFunction(module, "First", {}, nullptr, FF_BODY);
    first->SetCode(reinterpret_cast<const Stat*>(code), 64);
    Funct* second = AddFunction(module, "Second", {}, nullptr, FF_BODY);
    Funct* third = AddFunction(other, "Third", {}, nullptr, FF_BODY);
    Funct* native = AddFunction(module, "Nat", {}, nullptr, FF_PROTO);
    ASSERT_TRUE(identity::IsSameFunction(module->LinkFunction("Nat", &Nothing), native));
    Class* ship = AddClass(module, "Ship");
    Instance* self = module->New(ship, false, nullptr);

    thread->PushStack(first, nullptr)->ip = reinterpret_cast<const Stat*>(code + 4);   // a.c:10
    thread->PushStack(second, nullptr)->ip = reinterpret_cast<const Stat*>(code + 60); // b.c:5
    thread->PushStack(nullptr, nullptr);                                               // skipped
    thread->PushStack(third, self);
    thread->PushStack(native, self);
    context->SetThis(self);

    const uint length = context->GetCallStack(text, sizeof text);
    const std::string expected =
        "\nClass:      'Ship'\nFunction: 'Nat'\nStack trace:\nFunction Third, No debug info\nb.c:5\na.c:10";
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(length, expected.size());

    // Cut to the caller's buffer.
    char small[16];
    EXPECT_EQ(context->GetCallStack(small, sizeof small), 15u);
    EXPECT_EQ(std::string(small), expected.substr(0, 15));

    // Errors carry the stack; without a handler nothing is reported.
    context->Error("Division by zero");
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0], "Division by zero" + expected);
    context->SetVMErrorHandler(nullptr);
    context->Error("lost");
    EXPECT_EQ(errors.reports.size(), 1u);

    // A top frame that is no bound native stays in the trace.
    context->Run(thread, thread->GetStack(5), 4); // runs and pops the native frame
    EXPECT_EQ(thread->GetStackPos(), 4);
    context->SetThis(nullptr);
    const uint shorter = context->GetCallStack(text, sizeof text);
    EXPECT_EQ(shorter, std::strlen(text));
    EXPECT_EQ(std::string(text), "\nFunction: 'Third'\nStack trace:\nFunction Third, No debug info\nb.c:5\na.c:10");

    // No current thread: nothing written.
    std::strcpy(text, "untouched");
    context->CleanupThreads();
    EXPECT_EQ(context->GetCallStack(text, sizeof text), 0u);
    EXPECT_STREQ(text, "untouched");
    context->CreateThread(false);
    self->Delete();
}

TEST_F(Context, LiveInstancesAndWatches)
{
    Class* cls = AddClass(context, "Ship");
    Instance* ship = context->New(cls, false, nullptr);
    EXPECT_TRUE(IsValidInstancePointer(ship));
    int local = 0;
    EXPECT_FALSE(IsValidInstancePointer(&local));
    EXPECT_FALSE(IsValidInstancePointer(nullptr));
    char text[64];
    FormatInstancePointer(text, sizeof text, ship);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Ship<%p>", static_cast<void*>(ship));
    EXPECT_STREQ(text, expected);
    FormatInstancePointer(text, sizeof text, nullptr);
    EXPECT_STREQ(text, "NULL");
    FormatInstancePointer(text, 5, ship);
    EXPECT_STREQ(text, "Ship");

    context->keep = true;
    ship->Delete();
    EXPECT_FALSE(IsValidInstancePointer(ship));
    FormatInstancePointer(text, sizeof text, ship);
    EXPECT_STREQ(text, "INVALID");
    context->keep = false;

    // Watches: each variable once; a module that goes takes its own along.
    ScriptModule* module = context->CreateModule("m", nullptr, 4096);
    Variable* mine = module->AddVariable("mine", context->GetIntType(), 1, 0);
    Variable* root = context->AddVariable("root", context->GetIntType(), 1, 0);
    EXPECT_TRUE(context->AddWatchVariable(mine));
    EXPECT_TRUE(context->AddWatchVariable(mine));
    EXPECT_TRUE(context->AddWatchVariable(root));
    EXPECT_EQ(context->GetNumWatchVariables(), 2u);
    module->Release();
    EXPECT_EQ(context->GetNumWatchVariables(), 1u);
    EXPECT_TRUE(IsSameVariable(context->GetWatchVariable(0), root));

    // Serialisation: by value unless a handler decides.
    uint mode = 7;
    EXPECT_TRUE(context->DoSerializeVariable(root, mode));
    EXPECT_EQ(mode, 0u);
    struct Refuse : SerializeHandler {
        bool DoSerializeVariable(const Variable*, uint& m) override
        {
            m = 42;
            return false;
        }
    } refuse;
    context->SetSerializeHandler(&refuse);
    EXPECT_FALSE(context->DoSerializeVariable(root, mode));
    EXPECT_EQ(mode, 42u);
    context->SetSerializeHandler(nullptr);
}

TEST_F(Context, ParametersCopiedAndCleared)
{
    Funct* f = AddFunction(context, "F", {context->GetIntType(), context->GetStringType(), context->GetVectorType()},
                           nullptr);
    Variable* text = context->AddVariable("text", context->GetStringType(), 1, 0);
    text->value.SetPtr(context->AllocString(6, "hello"));
    Variable* vector = context->AddVariable("vec", context->GetVectorType(), 0, 0);
    vector->Set("1 2 3", &vector->value, 0);
    Variable* args[] = {context->GetSharedInt(5), text, vector};
    context->_CopyParameters(args, f);
    EXPECT_EQ(f->GetVariable(0)->value.GetInt(), 5);
    EXPECT_STREQ(f->GetVariable(1)->value.GetString(), "hello");
    EXPECT_FALSE(IsSameText(text->value.GetString(), f->GetVariable(1)->value.GetString()));
    EXPECT_EQ(static_cast<float*>(f->GetVariable(2)->value.p)[1], 2.0f);

    context->ClearParameters(f);
    EXPECT_EQ(f->GetVariable(0)->value.GetInt(), 0);
    EXPECT_TRUE(IsSameText(context->GetEmptyString(), f->GetVariable(1)->value.GetString()));
    EXPECT_EQ(static_cast<float*>(f->GetVariable(2)->value.p)[1], 0.0f);
    EXPECT_EQ(context->GetFreeStringCount(0), 1u); // the parameter's copy went back
    text->Cleanup();
}

} // namespace
