// Script state through the save adapters: instance members stored up to
// their last element that is not empty, members the handler refuses or the
// class no longer knows, and suspended threads with their frames and data
// stacks, loaded back and resumed after their wait; damaged thread data is
// dropped without harm.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "code_fixture.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "support/alloc_sweep.h"
#include "support/instance_identity.h"
#include "support/identity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

constexpr uint SAVE = MakeTypeCode('S', 'A', 'V', 'E');
constexpr uint INST = MakeTypeCode('I', 'N', 'S', 'T');
constexpr uint STHR = ScriptThread::THREAD_TYPE;

void* NoObject(uint, const char*)
{
    return nullptr;
}

// Creates script instances of the stored class names in the module, and
// thread records from the context; restores both through their own forms.
class ScriptLoader : public SerializeInputAdapter {
public:
    ScriptLoader(CInputStream* stream, StaticBuffer* readPool, ScriptContext* context, ScriptModule* module)
        : SerializeInputAdapter(SAVE, 1, 0, stream, readPool), m_pContext(context), m_pModule(module)
    {
    }

    void* CreateObject(uint, uint type, const char* className) override
    {
        if (type == STHR)
            return m_pContext->AllocThread();
        if ((type == INST || type == 0) && className) {
            Instance* instance = m_pModule->New(className, false, nullptr);
            if (instance)
                instances.push_back(instance);
            return instance;
        }
        return nullptr;
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        if (!object)
            return;
        if (type == STHR)
            threadResults.push_back(static_cast<ScriptThread*>(object)->Serialize(*this));
        else
            static_cast<Instance*>(object)->Serialize(*this);
    }

    std::vector<Instance*> instances;
    std::vector<bool> threadResults;

private:
    ScriptContext* m_pContext;
    ScriptModule* m_pModule;
};

// Refuses the members named in it.
struct Refusing : SerializeHandler {
    bool DoSerializeVariable(const Variable* variable, uint& mode) override
    {
        mode = 0;
        return !variable->name || refused != variable->name;
    }
    std::string refused;
};

class SerializeState : public CodeTest {
protected:
    void SetUp() override
    {
        CodeTest::SetUp();
        readPool = CreateStaticBuffer(1 << 16, 0);
        for (const char* name : {"Holder", "Walker"})
            SerializeFactory::Register(name, NoObject);
        ScriptContext::m_pDeserializeModule = module;
        ScriptThread::m_iDeserializeID = 7;
    }
    void TearDown() override
    {
        SerializeFactory::Clear();
        ScriptContext::m_pDeserializeModule = nullptr;
        ScriptThread::m_iDeserializeID = 0;
        delete loader;
        loader = nullptr;
        CodeTest::TearDown();
        delete readPool;
    }

    // Writes the instances as objects of their class names into bytes.
    std::vector<uchar> Save(std::vector<Instance*> instances)
    {
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(SAVE, 1, 0, &stream);
        for (Instance* instance : instances) {
            out.BeginObject(INST, instance->GetClass()->GetName(), instance);
            instance->Serialize(out);
            out.EndObject();
        }
        EXPECT_TRUE(out.Close());
        return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    // A save of `walker` with one thread, written by hand: the instance names
    // the thread, whose record holds state, sleep time, depth, resume depth
    // and owner, then what `body` writes (the frames and the data stack).
    static std::vector<uchar> HandWrittenThread(Instance* walker, uint state, float sleep, uint depth, uint resume,
                                                const std::function<void(SerializeOutputAdapter&)>& body)
    {
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(SAVE, 1, 0, &stream);
        out.BeginObject(INST, "Walker", walker);
        out.WriteUInt16(0);
        out.WriteUInt16(1);
        static int marker;
        out.WriteReference(STHR, &marker);
        out.BeginObject(STHR, nullptr, &marker);
        out.WriteUInt16(static_cast<ushort>(state));
        out.WriteFloat(sleep);
        out.WriteUInt16(static_cast<ushort>(depth));
        out.WriteUInt16(static_cast<ushort>(resume));
        out.WriteReference(0, walker);
        body(out);
        out.EndObject();
        out.EndObject();
        out.Close();
        return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    // One frame of a hand-written thread: instance, function, register-save
    // mask (16 or 32 bits, as the saving form writes it), data position and
    // code offset.
    static void WriteFrame(SerializeOutputAdapter& out, Instance* instance, const char* function, uint mask,
                           uint position, uint offset)
    {
        out.WriteReference(0, instance);
        out.WriteString(CStr(function));
        if (mask <= 0xFFFF)
            out.WriteInt16(static_cast<short>(mask));
        else
            out.WriteUInt32(mask);
        out.WriteInt16(static_cast<short>(position));
        out.WriteUInt32(offset);
    }
    // Creates and restores every object of the bytes; the loader stays for
    // the test to look at.
    ScriptLoader* Load(const std::vector<uchar>& bytes)
    {
        loadBuffer.reset(new MemoryBuffer());
        loadBuffer->Write(bytes.data(), static_cast<uint>(bytes.size()));
        loadBuffer->Seek(0);
        loadStream.reset(new CMemoryInputStream(loadBuffer.get()));
        delete loader;
        loader = new ScriptLoader(loadStream.get(), readPool, context, module);
        EXPECT_TRUE(loader->IsValid());
        loader->CreateAllObjects();
        loader->RestoreAllObjects();
        return loader;
    }

    // The threads of an instance's list, head first.
    static std::vector<ScriptThread*> ThreadsOf(Instance* instance)
    {
        std::vector<ScriptThread*> list;
        for (ScriptThread* t = instance->GetThreads(); t; t = t->GetOwnerNext())
            list.push_back(t);
        return list;
    }
    // Gives the thread that just began to wait to the instance, as the
    // engine's context does.
    void Adopt(Instance* owner)
    {
        ScriptThread* thread = context->GetFirstThread();
        ASSERT_NE(thread, nullptr);
        thread->SetOwner(0, owner, owner->GetThreadListHead());
    }
    // Ends the original threads so that only loaded ones run.
    void KillThreads(Instance* owner)
    {
        while (ScriptThread* t = owner->GetThreads())
            t->Kill();
        context->FlushThreads();
    }
    int Member(Instance* instance, const char* name) { return instance->GetIVariable(name)->GetInt(); }

    StaticBuffer* readPool = nullptr;
    std::unique_ptr<MemoryBuffer> loadBuffer;
    std::unique_ptr<CMemoryInputStream> loadStream;
    ScriptLoader* loader = nullptr;
};

// Reads the stored members of one instance written alone (no object frame)
// as name -> element count, passing the items over by their tags.
std::vector<std::pair<std::string, uint>> StoredMembers(const std::vector<uchar>& bytes, StaticBuffer* pool)
{
    MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<uint>(bytes.size()));
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    struct Raw : SerializeInputAdapter {
        using SerializeInputAdapter::SerializeInputAdapter;
        void* CreateObject(uint, uint, const char*) override { return nullptr; }
        void RestoreObject(void*, uint, const char*) override {}
    } in(SAVE, 1, 0, &stream, pool);
    std::vector<std::pair<std::string, uint>> members;
    const uint count = in.ReadUInt16();
    for (uint i = 0; i < count && !in.HasReadError(); ++i) {
        const char* name = in.ReadString();
        std::string text = name ? name : "";
        members.emplace_back(text, 0);
        // The count, then the items: the element count is read back from it.
        const auto position = in.GetStream()->GetCurrentPosition();
        members.back().second = in.ReadUInt16();
        in.GetStream()->Seek(position);
        ScriptContext::SkipSerializedVariable(in);
    }
    return members;
}

// Members of every kind a save stores: values, an instance, a reference to
// a global, a handle; arrays stored up to their last element that is not
// empty; empty texts told apart by where they live.
TEST_F(SerializeState, MembersRoundTripAndStoreOnlyWhatIsNotEmpty)
{
    ASSERT_TRUE(Build("int g;\n"));
    Class* cls = AddClass(module, "Holder");
    VarType* handleType = module->AddType("hthing", static_cast<VType>(13), 4);
    ASSERT_NE(handleType, nullptr);
    AddMember(module, cls, "a", "int");
    AddMember(module, cls, "f", "float");
    AddMember(module, cls, "v", "vector", 0);
    AddMember(module, cls, "s", "string");
    AddMember(module, cls, "other", "Holder");
    AddMember(module, cls, "ref", "class&");
    AddMember(module, cls, "h", "hthing");
    AddMember(module, cls, "arr", "int", 10);
    AddMember(module, cls, "zeros", "int", 10);
    AddMember(module, cls, "empty", "string");
    AddMember(module, cls, "blank", "string");

    Instance* first = module->New(cls, false, nullptr);
    Instance* second = module->New(cls, false, nullptr);
    ASSERT_TRUE(first && second);
    first->GetIVariable("a")->SetInt(-5);
    first->GetIVariable("f")->SetFloat(2.5f);
    auto* v = static_cast<float*>(first->GetIVariable("v")->p);
    v[0] = 1.0f, v[1] = 0.0f, v[2] = -3.0f;
    first->GetIVariable("s")->SetPtr(Text("harbour"));
    first->GetIVariable("other")->SetPtr(second);
    first->GetIVariable("ref")->SetPtr(module->GetVariable("g"));
    first->GetIVariable("h")->SetPtr(reinterpret_cast<void*>(0x1234));
    auto* arr = static_cast<int*>(first->GetIVariable("arr")->p);
    for (int i = 0; i < 7; ++i)
        arr[i] = i + 1;
    first->GetIVariable("blank")->SetPtr(Text(""));
    second->GetIVariable("a")->SetInt(99);

    // What one instance stores, written alone.
    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(SAVE, 1, 0, &stream);
        first->Serialize(out);
        out.Close();
    }
    const std::vector<std::pair<std::string, uint>> expected = {{"a", 1}, {"f", 1},     {"v", 1},
                                                                {"s", 1}, {"other", 1}, {"ref", 1},
                                                                {"h", 1}, {"arr", 7},   {"blank", 1}};
    EXPECT_EQ(StoredMembers(std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize()), readPool),
              expected);

    ScriptLoader* in = Load(Save({first, second}));
    ASSERT_EQ(in->instances.size(), 2u) << in->GetTOC().Count() << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_FALSE(in->HasReadError());
    Instance* a = in->instances[0];
    Instance* b = in->instances[1];
    EXPECT_EQ(Member(a, "a"), -5);
    EXPECT_EQ(a->GetIVariable("f")->GetFloat(), 2.5f);
    const auto* lv = static_cast<const float*>(a->GetIVariable("v")->p);
    EXPECT_EQ(lv[0], 1.0f);
    EXPECT_EQ(lv[2], -3.0f);
    EXPECT_STREQ(a->GetIVariable("s")->GetString(), "harbour");
    ASSERT_NE(identity::InstanceSerialOf(b), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(static_cast<Instance*>(a->GetIVariable("other")->GetPtr())),
              identity::InstanceSerialOf(b));
    EXPECT_EQ(Member(b, "a"), 99);
    EXPECT_TRUE(identity::IsSameVariable(static_cast<Variable*>(a->GetIVariable("ref")->GetPtr()),
                                         module->GetVariable("g")));
    // The handle names nothing the loader made: the member keeps its value.
    EXPECT_EQ(a->GetIVariable("h")->GetPtr(), nullptr);
    const auto* la = static_cast<const int*>(a->GetIVariable("arr")->p);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(la[i], i < 7 ? i + 1 : 0) << i;
    EXPECT_TRUE(identity::IsSameText(context->GetEmptyString(), a->GetIVariable("empty")->GetString()));
    const char* blank = a->GetIVariable("blank")->GetString();
    EXPECT_STREQ(blank, "");
    EXPECT_FALSE(identity::IsSameText(context->GetEmptyString(), blank));
}

// A member the handler refuses is not stored; a stored name the class no
// longer has is logged and passed over, the value kept, and the members
// after it load right.
TEST_F(SerializeState, RefusedAndUnknownMembers)
{
    ASSERT_TRUE(Build("int g;\n"));
    Class* cls = AddClass(module, "Holder");
    AddMember(module, cls, "a", "int");
    AddMember(module, cls, "f", "float");
    AddMember(module, cls, "names", "string", 2);
    AddMember(module, cls, "z", "int");
    Instance* source = module->New(cls, false, nullptr);
    source->GetIVariable("a")->SetInt(3);
    source->GetIVariable("f")->SetFloat(4.0f);
    source->GetIVariable("z")->SetInt(8);
    static_cast<char**>(source->GetIVariable("names")->p)[1] = Text("second");

    Refusing handler;
    handler.refused = "f";
    context->SetSerializeHandler(&handler);
    {
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(SAVE, 1, 0, &stream);
        source->Serialize(out);
        out.Close();
        const auto stored =
            StoredMembers(std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize()), readPool);
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored[0].first, "a");
        EXPECT_EQ(stored[1].first, "names");
        EXPECT_EQ(stored[1].second, 2u);
        EXPECT_EQ(stored[2].first, "z");
    }
    context->SetSerializeHandler(nullptr);
    std::vector<uchar> bytes = Save({source});

    // The class loses "a" and "names" is renamed: both are unknown now.
    Class* changed = AddClass(module, "Walker");
    AddMember(module, changed, "f", "float");
    AddMember(module, changed, "z", "int");
    for (uint i = 0; i + 6 < bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "Holder", 6) == 0)
            std::memcpy(&bytes[i], "Walker", 6);
    ScriptLoader* in = Load(bytes);
    ASSERT_EQ(in->instances.size(), 1u);
    Instance* loaded = in->instances[0];
    EXPECT_EQ(identity::SerialOf(loaded->GetClass()), identity::SerialOf(changed));
    EXPECT_EQ(loaded->GetIVariable("f")->GetFloat(), 4.0f);
    EXPECT_EQ(Member(loaded, "z"), 8);
    std::vector<std::string> messages;
    for (const std::string& line : log.lines)
        if (line.rfind("4 Cannot", 0) == 0)
            messages.push_back(line);
    EXPECT_EQ(messages, (std::vector<std::string>{"4 Cannot deserialize variable 'a' in class 'Walker'",
                                                  "4 Cannot deserialize variable 'names' in class 'Walker'"}));
}

// A thread suspended with 30 units left comes back sleeping 30 units and
// then goes on after its wait; the wait does not run again (its time is
// read from a place that the save does not keep).
TEST_F(SerializeState, SleepingThreadGoesOnAfterItsWait)
{
    ASSERT_TRUE(Build("class Walker\n{\n    int step;\n    void Walk()\n    {\n        step = 1;\n"
                      "        Sleep(50);\n        step = 2;\n    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Instance* walker = module->New("Walker", true, nullptr);
    ASSERT_NE(walker, nullptr);
    walker->CallMethod("Walk");
    Adopt(walker);
    context->ProcessThreads(20.0f, 0);
    ASSERT_EQ(ThreadsOf(walker).size(), 1u);
    EXPECT_EQ(ThreadsOf(walker)[0]->GetSleepTime(), 30.0f);

    std::vector<uchar> bytes = Save({walker});
    KillThreads(walker);
    ScriptLoader* in = Load(bytes);
    ASSERT_EQ(in->threadResults, std::vector<bool>{true});
    Instance* loaded = in->instances[0];
    std::vector<ScriptThread*> threads = ThreadsOf(loaded);
    ASSERT_EQ(threads.size(), 1u);
    ScriptThread* thread = threads[0];
    EXPECT_EQ(thread->GetOwnerKey(), 7u);
    ASSERT_NE(identity::InstanceSerialOf(loaded), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(thread->GetOwner()), identity::InstanceSerialOf(loaded));
    EXPECT_EQ(thread->GetState(), ScriptThread::ST_SLEEPING);
    EXPECT_EQ(thread->GetSleepTime(), 30.0f);
    EXPECT_EQ(Member(loaded, "step"), 1);

    context->ProcessThreads(29.0f, 7);
    EXPECT_EQ(thread->GetState(), ScriptThread::ST_SLEEPING);
    EXPECT_EQ(Member(loaded, "step"), 1);
    // The thirtieth unit wakes it after its wait: it finishes.
    context->ProcessThreads(1.0f, 7);
    EXPECT_EQ(Member(loaded, "step"), 2);
    EXPECT_EQ(loaded->GetThreads(), nullptr);
    EXPECT_EQ(context->GetFirstThread(), nullptr);
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

// An instance that another one's member refers to before it is stored
// takes, in the table of contents, the type it is then stored under.
TEST_F(SerializeState, AnObjectReferencedBeforeItIsStoredKeepsItsType)
{
    ASSERT_TRUE(Build("class Holder\n{\n    Holder other;\n    int n;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Instance* a = module->New("Holder", true, nullptr);
    Instance* b = module->New("Holder", true, nullptr);
    ASSERT_TRUE(a && b);
    a->GetIVariable("other")->SetPtr(b);
    a->GetIVariable("n")->SetInt(1);
    b->GetIVariable("n")->SetInt(2);
    ScriptLoader* in = Load(Save({a, b}));
    ASSERT_EQ(in->GetTOC().Count(), 2u);
    for (const SerializeAdapter::TOCItem& item : in->GetTOC())
        EXPECT_EQ(item.type, INST);
    ASSERT_EQ(in->instances.size(), 2u);
    ASSERT_NE(identity::InstanceSerialOf(in->instances[1]), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(static_cast<Instance*>(in->instances[0]->GetIVariable("other")->p)),
              identity::InstanceSerialOf(in->instances[1]));
    EXPECT_EQ(Member(in->instances[1], "n"), 2);
    a->GetIVariable("other")->SetPtr(nullptr);
}

// A member declared of a class takes back only an instance of that class or
// of one derived from it: a file that names an instance of another class
// leaves the member null, logged as a mismatch, and goes on reading.
TEST_F(SerializeState, ClassMemberTakesBackOnlyInstancesOfItsClass)
{
    ASSERT_TRUE(Build("class Base\n{\n    int n;\n}\nclass Derived extends Base\n{\n    int extra;\n}\n"
                      "class Unrelated\n{\n    float f;\n}\nclass Holder\n{\n    Base member;\n    int after;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    for (const char* name : {"Base", "Derived", "Unrelated"})
        SerializeFactory::Register(name, NoObject);
    struct Case {
        const char* target;
        bool kept;
    } const cases[] = {{"Base", true}, {"Derived", true}, {"Unrelated", false}};
    for (const Case& c : cases) {
        Instance* holder = module->New("Holder", true, nullptr);
        Instance* target = module->New(c.target, true, nullptr);
        ASSERT_TRUE(holder && target) << c.target;
        // Only a damaged file pairs the member with another class: set by
        // hand here.
        holder->GetIVariable("member")->SetPtr(target);
        holder->GetIVariable("after")->SetInt(6);
        const std::vector<uchar> bytes = Save({holder, target});
        holder->GetIVariable("member")->SetPtr(nullptr);
        log.lines.clear();
        ScriptLoader* in = Load(bytes);
        ASSERT_EQ(in->instances.size(), 2u) << c.target;
        EXPECT_FALSE(in->HasReadError()) << c.target;
        Instance* loaded = in->instances[0];
        auto* member = static_cast<Instance*>(loaded->GetIVariable("member")->GetPtr());
        if (c.kept) {
            ASSERT_NE(identity::InstanceSerialOf(in->instances[1]), 0u) << c.target;
            EXPECT_EQ(identity::InstanceSerialOf(member), identity::InstanceSerialOf(in->instances[1])) << c.target;
        } else {
            EXPECT_EQ(member, nullptr) << c.target;
        }
        EXPECT_EQ(Member(loaded, "after"), 6) << c.target;
        size_t refused = 0;
        for (const std::string& line : log.lines)
            refused += line.rfind("0 Script variable 'member'", 0) == 0 ? 1 : 0;
        EXPECT_EQ(refused, c.kept ? 0u : 1u) << c.target;
        loaded->GetIVariable("member")->SetPtr(nullptr);
    }
}

// A handle names an object of another subsystem, never one of a save's
// blocks: a file whose handle names an instance the loader made has it
// refused, said once, and the member keeps its value.
TEST_F(SerializeState, AHandleTakesNoObjectOfTheSave)
{
    ASSERT_TRUE(Build("class Unrelated\n{\n    float f;\n}\n"));
    SerializeFactory::Register("Unrelated", NoObject);
    Class* cls = AddClass(module, "Holder");
    ASSERT_NE(module->AddType("hthing", static_cast<VType>(13), 4), nullptr);
    AddMember(module, cls, "h", "hthing");
    AddMember(module, cls, "after", "int");
    Instance* holder = module->New(cls, false, nullptr);
    Instance* unrelated = module->New("Unrelated", true, nullptr);
    ASSERT_TRUE(holder && unrelated);
    // Only a damaged file pairs a handle with an instance: set by hand.
    holder->GetIVariable("h")->SetPtr(unrelated);
    holder->GetIVariable("after")->SetInt(6);
    const std::vector<uchar> bytes = Save({holder, unrelated});
    holder->GetIVariable("h")->SetPtr(nullptr);
    log.lines.clear();
    ScriptLoader* in = Load(bytes);
    ASSERT_EQ(in->instances.size(), 2u);
    EXPECT_FALSE(in->HasReadError());
    EXPECT_EQ(in->instances[0]->GetIVariable("h")->GetPtr(), nullptr);
    EXPECT_EQ(Member(in->instances[0], "after"), 6);
    size_t refused = 0;
    for (const std::string& line : log.lines)
        refused += line.rfind("0 Script variable 'h'", 0) == 0 ? 1 : 0;
    EXPECT_EQ(refused, 1u) << (log.lines.empty() ? "" : log.lines.back());
}

// A thread belongs to the instance its first frame runs on: a record whose
// owner is another is refused and said once.
TEST_F(SerializeState, AThreadOfAnotherOwnerThanItsFirstFrameIsDropped)
{
    ASSERT_TRUE(Build("void Wander()\n{\n    Sleep(5);\n}\nclass Walker\n{\n    int step;\n}\n"));
    Instance* walker = module->New("Walker", true, nullptr);
    ASSERT_NE(walker, nullptr);
    const std::vector<uchar> bytes =
        HandWrittenThread(walker, ScriptThread::ST_SLEEPING, 5.0f, 1, 0, [&](SerializeOutputAdapter& out) {
            WriteFrame(out, nullptr, "Wander", 0, 0, 0);
            out.WriteUInt16(0);
        });
    log.lines.clear();
    ScriptLoader* in = Load(bytes);
    EXPECT_EQ(in->threadResults, std::vector<bool>{false});
    ASSERT_EQ(in->instances.size(), 1u);
    EXPECT_EQ(in->instances[0]->GetThreads(), nullptr);
    size_t said = 0;
    for (const std::string& line : log.lines)
        said += line == "4 Cannot load script thread: owner other than its first frame's instance" ? 1 : 0;
    EXPECT_EQ(said, 1u) << (log.lines.empty() ? "" : log.lines.back());
    context->ProcessThreads(10.0f, 7);
    EXPECT_EQ(context->GetFirstThread(), nullptr);
}

// A local of a class kept on a loaded thread's data stack takes back only
// an instance of its class: a file that names another there stops the
// thread where the local would take it, with its one message; the same
// thread of its own instance goes on.
TEST_F(SerializeState, ALocalOnALoadedStackTakesOnlyAnInstanceOfItsClass)
{
    ASSERT_TRUE(Build("class Base\n{\n    int n;\n}\nclass Unrelated\n{\n    float f;\n}\n"
                      "class Walker\n{\n    int res;\n    Base member;\n    int Inner(int x)\n    {\n"
                      "        Sleep(10);\n        return x * 2;\n    }\n    void Outer(local int k)\n    {\n"
                      "        local Base keep = member;\n        res = Inner(k);\n        res = res + keep.n;\n"
                      "    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    for (const char* name : {"Base", "Unrelated"})
        SerializeFactory::Register(name, NoObject);
    for (bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "another class" : "its own class");
        Instance* walker = module->New("Walker", true, nullptr);
        Instance* base = module->New("Base", true, nullptr);
        Instance* unrelated = module->New("Unrelated", true, nullptr);
        ASSERT_TRUE(walker && base && unrelated);
        base->GetIVariable("n")->SetInt(5);
        walker->GetIVariable("member")->SetPtr(base);
        walker->CallMethod("Outer", 4);
        Adopt(walker);
        const ScriptThread* original = walker->GetThreads();
        ASSERT_NE(original, nullptr);
        // The local's block: the kind and count word, then the instance.
        auto* data = const_cast<std::uintptr_t*>(original->GetData());
        int at = -1;
        for (int i = 0; i + 1 < original->GetDataCount(); ++i)
            if (data[i] == ((std::uintptr_t(VT_CLASS) << 16) | 1u) &&
                data[i + 1] == reinterpret_cast<std::uintptr_t>(base))
                at = i + 1;
        ASSERT_GE(at, 0);
        // Only a damaged file names another instance there: set by hand.
        if (foreign)
            data[at] = reinterpret_cast<std::uintptr_t>(unrelated);
        const std::vector<uchar> bytes = Save({walker, base, unrelated});
        KillThreads(walker);
        errors.reports.clear();
        ScriptLoader* in = Load(bytes);
        ASSERT_EQ(in->threadResults, std::vector<bool>{true});
        for (int pass = 0; pass < 25; ++pass)
            context->ProcessThreads(1.0f, 7);
        Instance* loaded = in->instances[0];
        if (foreign) {
            ASSERT_EQ(errors.reports.size(), 1u);
            EXPECT_EQ(LastError(), "Variable 'keep' of class 'Base' cannot take the object on the stack");
            EXPECT_NE(Member(loaded, "res"), 13) << "stopped before it used the local";
        } else {
            EXPECT_TRUE(errors.reports.empty()) << LastError();
            EXPECT_EQ(Member(loaded, "res"), 13);
        }
        EXPECT_EQ(loaded->GetThreads(), nullptr);
        walker->GetIVariable("member")->SetPtr(nullptr);
        loaded->GetIVariable("member")->SetPtr(nullptr);
    }
}

// Two suspended threads of one instance: count 2, both nested objects, both
// back in the instance's list with the loading key.
TEST_F(SerializeState, TwoThreadsOfOneInstance)
{
    ASSERT_TRUE(Build("class Walker\n{\n    int done;\n    void Short()\n    {\n        Sleep(3);\n"
                      "        done = done + 3;\n    }\n    void Long()\n    {\n        Sleep(5);\n"
                      "        done = done + 5;\n    }\n}\n"));
    Instance* walker = module->New("Walker", true, nullptr);
    walker->CallMethod("Short");
    Adopt(walker);
    walker->CallMethod("Long");
    Adopt(walker);
    std::vector<uchar> bytes = Save({walker});
    KillThreads(walker);

    ScriptLoader* in = Load(bytes);
    EXPECT_EQ(in->threadResults, (std::vector<bool>{true, true}));
    EXPECT_EQ(in->GetTOC().Count(), 3u);
    Instance* loaded = in->instances[0];
    std::vector<ScriptThread*> threads = ThreadsOf(loaded);
    ASSERT_EQ(threads.size(), 2u);
    for (ScriptThread* t : threads)
        EXPECT_EQ(t->GetOwnerKey(), 7u);
    // Each goes on after its time: 3 and 5.
    for (int pass = 0; pass < 5; ++pass)
        context->ProcessThreads(1.0f, 7);
    EXPECT_EQ(Member(loaded, "done"), 8);
    EXPECT_EQ(loaded->GetThreads(), nullptr);
}

// A thread suspended inside a call, with registers saved by the call and a
// "local" variable pushed, comes back whole and finishes the caller.
TEST_F(SerializeState, ThreadInsideACallKeepsRegistersAndLocals)
{
    ASSERT_TRUE(Build("class Walker\n{\n    int res;\n    int Inner(int x)\n    {\n        Sleep(10);\n"
                      "        return x * 2;\n    }\n    void Outer(local int k)\n    {\n"
                      "        local string label = \"n\";\n        local int m = k + 1;\n"
                      "        res = k * 3 + Inner(k) * 1000;\n        res = res + m * 100000;\n"
                      "        if (label == \"n\")\n            res = res + 1;\n    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    // What the same call gives when nothing interrupts it. Expressions go
    // strictly from left to right: ((4 * 3 + 8) * 1000 + 5) * 100000 + 1.
    Instance* plain = module->New("Walker", true, nullptr);
    plain->CallMethod("Outer", 4);
    Adopt(plain);
    for (int pass = 0; pass < 25; ++pass)
        context->ProcessThreads(1.0f, 0);
    const int reference = Member(plain, "res");
    ASSERT_EQ(reference, 2000500001);

    Instance* walker = module->New("Walker", true, nullptr);
    walker->CallMethod("Outer", 4);
    Adopt(walker);
    ScriptThread* original = walker->GetThreads();
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(original->GetStackPos(), 2);
    EXPECT_GT(original->GetDataCount(), 0);
    const std::vector<std::uintptr_t> words(original->GetData(), original->GetData() + original->GetDataCount());
    const uint mask = original->GetStack(2)->mask;
    EXPECT_NE(mask, 0u);
    std::vector<uchar> bytes = Save({walker});
    KillThreads(walker);
    // The registers and the local change meanwhile; the thread's copies count.
    context->GetRegister(ScriptContext::REG_INT, 0)->value.SetInt(-77);

    ScriptLoader* in = Load(bytes);
    ASSERT_EQ(in->threadResults, std::vector<bool>{true});
    Instance* loaded = in->instances[0];
    ScriptThread* thread = loaded->GetThreads();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetStackPos(), 2);
    EXPECT_EQ(thread->GetDataCount(), original->GetDataCount());
    EXPECT_EQ(thread->GetStack(2)->mask, mask);
    // The same words, texts apart: a loaded text is a copy of its own.
    const std::vector<std::uintptr_t> loadedWords(thread->GetData(), thread->GetData() + thread->GetDataCount());
    ASSERT_EQ(loadedWords.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i)
        if (i == 0 || words[i - 1] != ((std::uintptr_t(VT_STRING) << 16) | 1u)) {
            EXPECT_EQ(loadedWords[i], words[i]) << i;
        }
    for (int pass = 0; pass < 25; ++pass)
        context->ProcessThreads(1.0f, 7);
    EXPECT_EQ(Member(loaded, "res"), reference);
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

// A thread saved while it waits two calls deep goes on after loading at
// the calls it was left in: one whose argument is worked out right before
// it, one whose result is taken before the pops after it, and the sums
// returned at once.
TEST_F(SerializeState, ThreadLeftInCallsWithWorkedOutArgumentsGoesOn)
{
    ASSERT_TRUE(Build("class Walker\n{\n    int res;\n    int Inner(int x)\n    {\n        Sleep(10);\n"
                      "        return x * 2;\n    }\n    int Sum(local int k)\n    {\n"
                      "        return Inner(k - 1) + k;\n    }\n    void Outer(local int k)\n    {\n"
                      "        local int m = k;\n        res = Sum(k + 2) * 10 + Sum(k - 3) - m;\n    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Instance* plain = module->New("Walker", true, nullptr);
    plain->CallMethod("Outer", 5);
    Adopt(plain);
    for (int pass = 0; pass < 40; ++pass)
        context->ProcessThreads(1.0f, 0);
    // ((6 * 2 + 7) * 10) + (1 * 2 + 2) - 5
    ASSERT_EQ(Member(plain, "res"), 189);

    Instance* walker = module->New("Walker", true, nullptr);
    walker->CallMethod("Outer", 5);
    Adopt(walker);
    ASSERT_EQ(ThreadsOf(walker).size(), 1u);
    ASSERT_EQ(ThreadsOf(walker)[0]->GetStackPos(), 3);
    const std::vector<uchar> bytes = Save({walker});
    KillThreads(walker);
    ScriptLoader* in = Load(bytes);
    ASSERT_EQ(in->threadResults, std::vector<bool>{true});
    Instance* loaded = in->instances[0];
    for (int pass = 0; pass < 40; ++pass)
        context->ProcessThreads(1.0f, 7);
    EXPECT_EQ(Member(loaded, "res"), 189);
    EXPECT_EQ(loaded->GetThreads(), nullptr);
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

// Damaged thread data: each case is logged, the thread dropped (unlinked,
// back on the free list) and nothing else touched.
TEST_F(SerializeState, DamagedThreadsAreDropped)
{
    ASSERT_TRUE(Build("class Walker\n{\n    int step;\n    void Walk()\n    {\n        Sleep(5);\n"
                      "        step = 1;\n    }\n}\n"));
    Instance* walker = module->New("Walker", true, nullptr);
    walker->CallMethod("Walk");
    Adopt(walker);
    const Funct* walk = walker->GetClass()->GetMethod("Walk");
    const uint offset = static_cast<uint>(reinterpret_cast<const char*>(walker->GetThreads()->GetStack(1)->ip) -
                                          reinterpret_cast<const char*>(walk->GetCode()));
    KillThreads(walker);

    struct Case {
        const char* what;
        uint state, depth, resume;
        const char* function;
        uint dataCount;
        uint blockKind, blockCount; // a data entry, when dataCount > 0
        bool truncate;
    };
    const Case cases[] = {
        {"depth 64", 3, 64, 0, "Walk", 0, 0, 0, false},
        {"no depth", 3, 0, 0, "Walk", 0, 0, 0, false},
        {"running state", 2, 1, 0, "Walk", 0, 0, 0, false},
        {"resume depth", 3, 1, 1, "Walk", 0, 0, 0, false},
        {"unknown function", 3, 1, 0, "Gone", 0, 0, 0, false},
        {"data count", 3, 1, 0, "Walk", 1025, 0, 0, false},
        {"block past the count", 3, 1, 0, "Walk", 3, VT_INT, 5, false},
        {"block kind", 3, 1, 0, "Walk", 2, 1, 1, false},
        {"register save kind", 3, 1, 0, "Walk", 2, 0, 9, false},
        {"truncated", 3, 1, 0, "Walk", 40, VT_INT, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uchar> bytes =
            HandWrittenThread(walker, c.state, 5.0f, c.depth, c.resume, [&](SerializeOutputAdapter& out) {
                for (uint i = 0; i < (c.depth < 64 ? c.depth : 1); ++i)
                    WriteFrame(out, walker, c.function, 0, 0, offset);
                out.WriteUInt16(static_cast<ushort>(c.dataCount));
                if (c.dataCount) {
                    out.WriteUInt16(static_cast<ushort>(c.blockKind));
                    out.WriteUInt16(static_cast<ushort>(c.blockCount));
                    const uint items = c.truncate ? 3 : c.blockCount;
                    for (uint i = 0; i < items; ++i)
                        out.WriteUInt32(i);
                }
            });
        log.lines.clear();
        ScriptLoader* in = Load(bytes);
        ASSERT_EQ(in->instances.size(), 1u);
        EXPECT_EQ(in->threadResults, std::vector<bool>{false});
        EXPECT_EQ(in->instances[0]->GetThreads(), nullptr);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back().rfind("4 Cannot load script thread: ", 0), 0u) << log.lines.back();
        context->ProcessThreads(10.0f, 7);
        EXPECT_EQ(context->GetFirstThread(), nullptr);
    }
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

} // namespace

namespace {

// A loaded data stack whose blocks fit their counts but not the code that
// pops them: the pop is a run-time error, never a text made of an int.
TEST_F(SerializeState, PopOfAnotherKindIsAnError)
{
    ASSERT_TRUE(
        Build("class Walker\n{\n    int res;\n    int Inner(int x)\n    {\n        Sleep(10);\n"
              "        return x * 2;\n    }\n    void Outer(local int k)\n    {\n"
              "        local string label = \"n\";\n        local int m = k + 1;\n"
              "        res = Inner(k);\n        if (label == \"n\")\n            res = res + 1;\n    }\n}\n"));
    Instance* walker = module->New("Walker", true, nullptr);
    walker->CallMethod("Outer", 4);
    Adopt(walker);
    const ScriptThread* original = walker->GetThreads();
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(original->GetStackPos(), 2);
    uint offsets[3];
    uint masks[3];
    uint positions[3];
    for (int f = 1; f <= 2; ++f) {
        const VMStack* frame = original->GetStack(f);
        offsets[f] = static_cast<uint>(reinterpret_cast<const char*>(frame->ip) -
                                       reinterpret_cast<const char*>(frame->function->GetCode()));
        masks[f] = frame->mask;
        positions[f] = frame->dataPosition;
    }
    // Every block of the original as an int block: the string among them
    // becomes the int 777.
    std::vector<std::pair<uint, uint>> entries; // kind, word
    const std::uintptr_t* data = original->GetData();
    for (int i = 0; i < original->GetDataCount();) {
        if (data[i] >= 0x10000) {
            entries.push_back({VT_INT, (data[i] >> 16) == VT_STRING ? 777u : static_cast<uint>(data[i + 1])});
            i += 2;
        } else {
            entries.push_back({0, static_cast<uint>(data[i + 1])});
            i += 2;
        }
    }
    const int count = original->GetDataCount();
    KillThreads(walker);

    const char* names[3] = {nullptr, "Outer", "Inner"};
    ScriptLoader* in =
        Load(HandWrittenThread(walker, ScriptThread::ST_SLEEPING, 1.0f, 2, 0, [&](SerializeOutputAdapter& out) {
            for (int f = 1; f <= 2; ++f)
                WriteFrame(out, walker, names[f], masks[f], positions[f], offsets[f]);
            out.WriteUInt16(static_cast<ushort>(count));
            for (const auto& e : entries) {
                out.WriteUInt16(static_cast<ushort>(e.first));
                out.WriteUInt16(e.first ? 1 : VT_INT);
                if (e.first)
                    out.WriteUInt32(e.second);
                else
                    out.WriteInt32(static_cast<int>(e.second));
            }
        }));
    ASSERT_EQ(in->threadResults, std::vector<bool>{true});
    for (int pass = 0; pass < 25; ++pass)
        context->ProcessThreads(1.0f, 7);
    ASSERT_FALSE(errors.reports.empty());
    EXPECT_EQ(LastError(), "Stack underflow");
    EXPECT_EQ(in->instances[0]->GetThreads(), nullptr);
}

} // namespace

namespace {

// A mask above 16 bits (three ints and a vector) is kept through a load and
// a save; the saves it names must stand at the frame's data position, or
// the thread is refused.
TEST_F(SerializeState, FullRegisterSaveMaskIsKept)
{
    ASSERT_TRUE(Build("class Walker\n{\n    void Walk()\n    {\n        Sleep(5);\n    }\n}\n"));
    Instance* walker = module->New("Walker", true, nullptr);
    walker->CallMethod("Walk");
    Adopt(walker);
    const VMStack* frame = walker->GetThreads()->GetStack(1);
    const uint offset = static_cast<uint>(reinterpret_cast<const char*>(frame->ip) -
                                          reinterpret_cast<const char*>(frame->function->GetCode()));
    KillThreads(walker);

    auto write = [&](bool withSaves) {
        return HandWrittenThread(walker, ScriptThread::ST_WAITING, 0.0f, 1, 0, [&](SerializeOutputAdapter& out) {
            WriteFrame(out, walker, "Walk", 0x10003u, 0, offset);
            if (withSaves) {
                out.WriteUInt16(10);
                for (int r = 0; r < 3; ++r) {
                    out.WriteUInt16(0);
                    out.WriteUInt16(VT_INT);
                    out.WriteInt32(r + 1);
                }
                out.WriteUInt16(0);
                out.WriteUInt16(VT_VECTOR);
                for (int k = 0; k < 3; ++k)
                    out.WriteFloat(0.5f * static_cast<float>(k));
            } else {
                out.WriteUInt16(0);
            }
        });
    };
    EXPECT_EQ(Load(write(false))->threadResults, std::vector<bool>{false});

    ScriptLoader* in = Load(write(true));
    ASSERT_EQ(in->threadResults, std::vector<bool>{true});
    Instance* loaded = in->instances[0];
    ASSERT_NE(loaded->GetThreads(), nullptr);
    EXPECT_EQ(loaded->GetThreads()->GetStack(1)->mask, 0x10003u);
    EXPECT_EQ(loaded->GetThreads()->GetDataCount(), 10);

    std::vector<uchar> again = Save({loaded});
    ScriptLoader* second = Load(again);
    ASSERT_EQ(second->threadResults, std::vector<bool>{true});
    ASSERT_NE(second->instances[0]->GetThreads(), nullptr);
    EXPECT_EQ(second->instances[0]->GetThreads()->GetStack(1)->mask, 0x10003u);
    KillThreads(loaded);
    KillThreads(second->instances[0]);
}

} // namespace

namespace {

// A data stack from a save may hold blocks the frame's code never pops: a
// text among them goes back to the context when the frame returns (the
// sanitizer build would report it lost), and the thread still finishes.
TEST_F(SerializeState, TextLeftInAFrameIsGivenBackOnReturn)
{
    ASSERT_TRUE(Build(
        "class Walker\n{\n    int step;\n    void Walk()\n    {\n        Sleep(5);\n        step = 3;\n    }\n}\n"));
    Instance* walker = module->New("Walker", true, nullptr);
    walker->CallMethod("Walk");
    Adopt(walker);
    const VMStack* frame = walker->GetThreads()->GetStack(1);
    const uint offset = static_cast<uint>(reinterpret_cast<const char*>(frame->ip) -
                                          reinterpret_cast<const char*>(frame->function->GetCode()));
    KillThreads(walker);

    ScriptLoader* in =
        Load(HandWrittenThread(walker, ScriptThread::ST_SLEEPING, 1.0f, 1, 0, [&](SerializeOutputAdapter& out) {
            WriteFrame(out, walker, "Walk", 0, 0, offset);
            out.WriteUInt16(3);
            out.WriteUInt16(VT_STRING);
            out.WriteUInt16(2);
            out.WriteString(CStr("left behind"));
            out.WriteString(CStr("and another"));
        }));
    ASSERT_EQ(in->threadResults, std::vector<bool>{true});
    ASSERT_EQ(in->instances[0]->GetThreads()->GetDataCount(), 3);
    // It goes on after its wait when it wakes.
    for (int pass = 0; pass < 2; ++pass)
        context->ProcessThreads(1.0f, 7);
    EXPECT_EQ(Member(in->instances[0], "step"), 3);
    EXPECT_EQ(in->instances[0]->GetThreads(), nullptr);
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

// A read of script state that memory refuses fails (the read error is set,
// or the thread is not restored), or it reads what the unfailed read did:
// the members and the suspended thread with its frames, data and wait.
// Everything the read took goes back with the instances and threads.
TEST_F(SerializeState, AllocationSweepOfReadingScriptState)
{
    ASSERT_TRUE(Build("class Walker\n{\n    int res;\n    string label;\n    vector dir;\n    int arr[4];\n"
                      "    int Inner(int x)\n    {\n        Sleep(10);\n        return x * 2;\n    }\n"
                      "    void Outer(local int k)\n    {\n        local string name = \"n\";\n"
                      "        res = k * 3 + Inner(k) * 1000;\n    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Instance* walker = module->New("Walker", true, nullptr);
    ASSERT_NE(walker, nullptr);
    walker->GetIVariable("label")->SetPtr(Text("harbour master"));
    auto* dir = static_cast<float*>(walker->GetIVariable("dir")->p);
    dir[0] = 1.0f, dir[1] = -2.0f, dir[2] = 0.5f;
    static_cast<int*>(walker->GetIVariable("arr")->p)[2] = 9;
    walker->CallMethod("Outer", 4);
    Adopt(walker);
    const std::vector<uchar> bytes = Save({walker});
    KillThreads(walker);

    auto read = [&] {
        return ReadFromMemory(bytes, [&](CMemoryInputStream& stream) -> SweepOutcome {
            std::string text;
            bool ok = false;
            std::vector<Instance*> instances;
            {
                ScriptLoader in(&stream, readPool, context, module);
                ok = in.IsValid() && in.CreateAllObjects() && in.RestoreAllObjects() && !in.HasReadError() &&
                     in.instances.size() == 1 && in.threadResults == std::vector<bool>{true};
                instances = in.instances;
                if (ok) {
                    Instance* loaded = in.instances[0];
                    const char* label = loaded->GetIVariable("label")->GetString();
                    const float* v = static_cast<const float*>(loaded->GetIVariable("dir")->p);
                    text = std::string(label ? label : "<null>") + " " + std::to_string(v[0]) + " " +
                           std::to_string(v[1]) + " " + std::to_string(v[2]) + " " +
                           std::to_string(static_cast<const int*>(loaded->GetIVariable("arr")->p)[2]);
                    for (const ScriptThread* t = loaded->GetThreads(); t; t = t->GetOwnerNext())
                        text += " thread " + std::to_string(t->GetState()) + " " +
                                std::to_string(t->GetSleepTime()) + " depth " + std::to_string(t->GetStackPos()) +
                                " data " + std::to_string(t->GetDataCount());
                }
            }
            for (Instance* instance : instances)
                KillThreads(instance);
            for (Instance* instance : instances)
                instance->Delete();
            return ok ? SweepOutcome::Result(text) : SweepOutcome::Failed();
        });
    };
    ExpectCleanSweep("script state read", read);
}

} // namespace

namespace {

// Threads suspended in every way the data stack records: inside a call that
// saved int, vector and string registers and pushed "local" ints and
// strings, and in a Wait. Their save is the one recorded in
// tests/data/scripts/threads.sav, byte for byte, and that file loads and
// finishes with the results of an uninterrupted run: saves written before
// and after a change of the interpreter are the same bytes.
TEST_F(SerializeState, SavedThreadsMatchTheRecordedSave)
{
    ASSERT_TRUE(Build("int go;\nvector w = \"1 2 3\";\n"
                      "class Walker\n{\n    int res;\n    int watched;\n    vector vec;\n    string log;\n"
                      "    int Inner(int x)\n    {\n        Sleep(10);\n        return x * 2;\n    }\n"
                      "    void Outer(local int k)\n    {\n        local string label = \"n\";\n"
                      "        local int m = k + 1;\n        res = k * 3 + Inner(k) * 1000;\n"
                      "        res = res + m * 100000;\n        if (label == \"n\")\n            res = res + 1;\n    }\n"
                      "    vector Scale(vector p)\n    {\n        Sleep(5);\n        return p;\n    }\n"
                      "    void Vec()\n    {\n        vec = w * 2.0 + Scale(w);\n    }\n"
                      "    string Name(int i)\n    {\n        Sleep(3);\n        return \"z\";\n    }\n"
                      "    void Texts()\n    {\n        log = \"a\" + log + Name(1);\n    }\n"
                      "    void Watch()\n    {\n        Wait(go);\n        watched = 77;\n    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Instance* walker = module->New("Walker", true, nullptr);
    ASSERT_NE(walker, nullptr);
    for (const char* method : {"Outer", "Vec", "Texts", "Watch"}) {
        if (std::strcmp(method, "Outer") == 0)
            walker->CallMethod(method, 4);
        else
            walker->CallMethod(method);
        Adopt(walker);
    }
    ASSERT_EQ(ThreadsOf(walker).size(), 4u);
    uint masks = 0;
    for (const ScriptThread* t : ThreadsOf(walker))
        for (int f = 1; f <= t->GetStackPos(); ++f)
            masks |= t->GetStack(f)->mask;
    EXPECT_NE(masks & 0xFu, 0u);     // int registers
    EXPECT_NE(masks & 0xF000u, 0u);  // string registers
    EXPECT_NE(masks & 0xF0000u, 0u); // vector registers
    const std::vector<uchar> bytes = Save({walker});
    KillThreads(walker);

    const std::string path = std::string(QLR_TEST_DATA_DIR) + "/scripts/threads.sav";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    std::stringstream recorded;
    recorded << in.rdbuf();
    const std::string text = recorded.str();
    const std::vector<uchar> file(text.begin(), text.end());
    EXPECT_TRUE(bytes == file);

    ScriptLoader* loader = Load(file);
    ASSERT_EQ(loader->threadResults, (std::vector<bool>{true, true, true, true}));
    Instance* loaded = loader->instances[0];
    Global("go")->value.SetInt(1);
    for (int pass = 0; pass < 12; ++pass)
        context->ProcessThreads(1.0f, 7);
    EXPECT_EQ(loaded->GetThreads(), nullptr);
    EXPECT_EQ(Member(loaded, "res"), 2000500001);
    EXPECT_EQ(Member(loaded, "watched"), 77);
    const auto* vec = static_cast<const float*>(loaded->GetIVariable("vec")->p);
    EXPECT_EQ(std::vector<float>(vec, vec + 3), (std::vector<float>{3.0f, 6.0f, 9.0f}));
    EXPECT_STREQ(loaded->GetIVariable("log")->GetString(), "az");
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

} // namespace
