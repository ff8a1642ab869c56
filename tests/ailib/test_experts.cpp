// Experts and their memory over an AI script module of their own: the
// order of needs and solutions, what the memory's natives copy and remove,
// the expert set's cycle (when it runs, who loses control, the last
// solution), and the set's record in a save read back by a reader that
// makes the experts from their blocks.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Expert.h"
#include "AILib/ExpertClass.h"
#include "AILib/ExpertResolver.h"
#include "AILib/ExpertSet.h"
#include "AILib/Memory.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "ai_script_fixture.h"
#include "support/log_capture.h"

namespace expert_tests {

// Each expert notes its hooks in the global "calls"; "need" and "offer"
// are what it writes (none for 0).
const char* const kScript = R"(
class Memory
{
    proto native int WriteNeed(ExpertBase expert, int type, int first, int second, int priority);
    proto native int WriteSolution(ExpertBase expert, int first, int second, int third, int priority);
    proto native int GetNeedsByExpert(ExpertBase expert, out int needs[], out int count);
    proto native int GetNeedsByType(int type, out int needs[], out int count);
    proto native void RemoveNeedsByExpert(ExpertBase expert, int type);
    proto native void RemoveSolutionByExpert(ExpertBase expert);
}

class ExpertBase
{
}

class Expert
{
    proto native int GetLastSolution(out int solution[]);
}

string calls;

void ClearCalls()
{
    calls = "";
}

class Probe extends Expert
{
    int mark;
    int need;
    int offer;
    int ran;

    string Mark()
    {
        if (mark == 1)
            return "A";
        if (mark == 2)
            return "B";
        return "?";
    }
    void AnalyzeNeeds(Memory memory)
    {
        calls = calls + Mark() + "n ";
        if (need > 0)
            memory.WriteNeed(this, 7, 1, 2, need);
    }
    void AnalyzeProposals(Memory memory)
    {
        calls = calls + Mark() + "p ";
        if (offer > 0)
            memory.WriteSolution(this, offer, 4, 5, offer);
    }
    void RunSolution(int first, int second, int third)
    {
        calls = calls + Mark() + "r ";
        int hundreds = first * 100;
        int tens = second * 10;
        ran = hundreds + tens + third;
    }
    void OnControlLost()
    {
        calls = calls + Mark() + "l ";
    }
    int Last()
    {
        int solution[3];
        if (!GetLastSolution(solution))
            return -1;
        int hundreds = solution[0] * 100;
        int tens = solution[1] * 10;
        return hundreds + tens + solution[2];
    }
}

int LastInto(Expert expert)
{
    int solution[2];
    return expert.GetLastSolution(solution);
}

class Quiet extends ExpertBase
{
}

int Needs(Memory memory, int type)
{
    int needs[8];
    int count;
    int n = memory.GetNeedsByType(type, needs, count);
    if (n != count)
        return -1;
    int code = 0;
    int i = 0;
    while (i < count)
    {
        int at = i * 4;
        code = code * 100 + needs[at + 3];
        i = i + 1;
    }
    return code;
}

int FirstNeedsOf(Memory memory, ExpertBase expert)
{
    int needs[5];
    int count;
    memory.GetNeedsByExpert(expert, needs, count);
    if (count != 1)
        return -1;
    int thousands = needs[0] * 1000;
    int hundreds = needs[1] * 100;
    int tens = needs[2] * 10;
    return thousands + hundreds + tens + needs[3];
}

int OwnMemory(ExpertBase expert)
{
    Memory memory = new Memory;
    int stored = memory.WriteNeed(expert, 1, 1, 1, 1);
    int needs[4];
    int count = 5;
    int copied = memory.GetNeedsByType(1, needs, count);
    delete memory;
    return stored + copied;
}

int Write(Memory memory, ExpertBase expert, int type, int priority)
{
    return memory.WriteNeed(expert, type, 0, 0, priority);
}
)";

class ExpertTest : public ai_script_test::AIScriptFixture {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        ASSERT_TRUE(LoadScripts(kScript)) << LogText();
    }
    void TearDown() override
    {
        sets.clear();
        AIScriptFixture::TearDown();
    }
    ExpertSet& NewSet()
    {
        sets.push_back(std::make_unique<ExpertSet>(Module()));
        return *sets.back();
    }
    // An expert of the class, taken by the set.
    // mark: 1 notes "A", 2 "B".
    ExpertBase* Add(ExpertSet& set, const char* className, int mark = 0, int need = 0, int offer = 0)
    {
        auto* expert = dynamic_cast<ExpertBase*>(Module()->New(className, true, nullptr));
        EXPECT_NE(expert, nullptr) << className;
        if (!expert)
            return nullptr;
        SetInt(expert, "mark", mark);
        SetInt(expert, "need", need);
        SetInt(expert, "offer", offer);
        EXPECT_TRUE(set.AddExpert(expert));
        return expert;
    }
    static void SetInt(ExpertBase* expert, const char* name, int value)
    {
        if (qlr::IVariable* field = expert->GetIVariable(name))
            field->SetInt(value);
    }
    static int GetInt(ExpertBase* expert, const char* name)
    {
        const qlr::IVariable* field = expert->GetIVariable(name);
        return field ? field->i : -99;
    }
    // Experts told apart by their mark (-1: no expert).
    static int MarkOf(ExpertBase* expert) { return expert ? GetInt(expert, "mark") : -1; }
    std::string Calls() const
    {
        const qlr::Variable* calls = Module()->GetVariable("calls");
        const char* text = calls ? calls->value.GetString() : nullptr;
        return text ? text : "";
    }
    void ClearCalls() { EXPECT_NE(Module()->CallFunction("ClearCalls"), nullptr); }
    int CallInt(const char* function, Memory& memory, int argument)
    {
        const qlr::Variable* result = Module()->CallFunction(function, static_cast<qlr::Instance*>(&memory), argument);
        EXPECT_NE(result, nullptr) << function;
        return result ? result->value.i : -99;
    }
    int LastOf(ExpertBase* expert)
    {
        const qlr::Variable* result = expert->CallMethod("Last");
        EXPECT_NE(result, nullptr);
        return result ? result->value.i : -99;
    }
    std::vector<std::unique_ptr<ExpertSet>> sets;
};

TEST_F(ExpertTest, ExpertClassesBuildTheirNativePartsAndLinkTheirNatives)
{
    const auto* expert = dynamic_cast<const ExpertClass*>(Module()->FindClass("Probe"));
    ASSERT_NE(expert, nullptr);
    EXPECT_TRUE(expert->IsScripted());
    const auto* quiet = dynamic_cast<const ExpertClass*>(Module()->FindClass("Quiet"));
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(quiet->IsScripted());
    for (const std::string& name : tideai::GetAIScriptNativeCounts().unlinked)
        EXPECT_TRUE(name.rfind("Memory.", 0) != 0 && name != "Expert.GetLastSolution") << name;

    ExpertSet& set = NewSet();
    ExpertBase* probe = Add(set, "Probe");
    ASSERT_NE(dynamic_cast<Expert*>(probe), nullptr);
    EXPECT_FALSE(static_cast<Expert*>(probe)->GetLastSolution().IsSet());
    EXPECT_EQ(LastOf(probe), -1);
    ExpertBase* plain = Add(set, "Quiet");
    EXPECT_EQ(dynamic_cast<Expert*>(plain), nullptr) << "ExpertBase's hooks do nothing";
    plain->RunSolution(ExpertSolution{1, 2, 3, 4});
}

TEST_F(ExpertTest, NeedsSortByPriorityNewestFirstAndKeepTheirSaveKeys)
{
    ExpertSet& set = NewSet();
    ExpertBase* a = Add(set, "Probe");
    Memory& memory = set.GetMemory();
    ASSERT_TRUE(memory.WriteNeed(a, ExpertSolution{7, 0, 0, 5}));
    ASSERT_TRUE(memory.WriteNeed(a, ExpertSolution{7, 1, 0, 5}));
    ASSERT_TRUE(memory.WriteNeed(a, ExpertSolution{7, 2, 0, 9}));
    ASSERT_EQ(memory.GetNeeds().size(), 3u);
    EXPECT_EQ(memory.GetNeeds()[0].record.second, 2) << "highest priority first";
    EXPECT_EQ(memory.GetNeeds()[1].record.second, 1) << "the newer of two equal priorities next";
    EXPECT_EQ(memory.GetNeeds()[1].key, -5.1f);
    EXPECT_EQ(memory.GetNeeds()[2].key, -5.0f);
    EXPECT_EQ(memory.GetNeeds()[0].key, -9.0f);
    // Through the script: priorities of the type's needs in order, as many
    // as its array of eight ints holds.
    EXPECT_EQ(CallInt("Needs", memory, 7), 905);
    EXPECT_EQ(CallInt("Needs", memory, 8), 0);

    // Eleven needs of priority 5 stay behind one of priority 6 (keys stepping
    // by a tenth would reach -6.0 and pass it).
    ASSERT_TRUE(memory.WriteNeed(a, ExpertSolution{3, 0, 0, 6}));
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(memory.WriteNeed(a, ExpertSolution{3, i, 0, 5}));
    std::vector<int> order;
    for (const MemoryEntry& entry : memory.GetNeeds())
        if (entry.record.first == 3)
            order.push_back(entry.record.priority * 100 + entry.record.second);
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(order.front(), 600);
    EXPECT_EQ(order[1], 510) << "the newest of priority 5 after 6";
    EXPECT_EQ(order.back(), 500);
}

TEST_F(ExpertTest, PrioritiesFarFromZeroAreStoredAndOrdered)
{
    // Floats do not step by a tenth this far out: writes still end.
    ExpertSet& set = NewSet();
    ExpertBase* a = Add(set, "Probe");
    Memory& memory = set.GetMemory();
    for (const int priority : {1 << 21, 1 << 21, -(1 << 21), (1 << 30), (1 << 21) + 1})
        ASSERT_TRUE(memory.WriteNeed(a, ExpertSolution{1, 0, 0, priority}));
    std::vector<int> priorities;
    for (const MemoryEntry& entry : memory.GetNeeds())
        priorities.push_back(entry.record.priority);
    EXPECT_EQ(priorities, (std::vector<int>{1 << 30, (1 << 21) + 1, 1 << 21, 1 << 21, -(1 << 21)}));
}

TEST_F(ExpertTest, SolutionsKeepOnePerExpertAndOnlyTheSetsExpertsWrite)
{
    ExpertSet& set = NewSet();
    ExpertBase* a = Add(set, "Probe", 1);
    ExpertBase* b = Add(set, "Probe", 2);
    Memory& memory = set.GetMemory();
    ASSERT_TRUE(memory.WriteSolution(a, ExpertSolution{1, 0, 0, 4}));
    ASSERT_TRUE(memory.WriteSolution(a, ExpertSolution{2, 0, 0, 4}));
    ASSERT_EQ(memory.GetSolutions().size(), 1u);
    EXPECT_EQ(memory.GetSolutions()[0].record.first, 2) << "the newer solution stays";
    ASSERT_TRUE(memory.WriteSolution(b, ExpertSolution{3, 0, 0, 4}));
    ASSERT_EQ(memory.GetSolutions().size(), 2u);
    ASSERT_NE(memory.GetBestSolution(), nullptr);
    EXPECT_EQ(MarkOf(memory.GetBestSolution()->expert), MarkOf(b)) << "of equal priorities the newer wins";
    memory.RemoveSolutionByExpert(b);
    ASSERT_NE(memory.GetBestSolution(), nullptr);
    EXPECT_EQ(MarkOf(memory.GetBestSolution()->expert), MarkOf(a));
    memory.RemoveSolutionByExpert(b);
    EXPECT_EQ(memory.GetSolutions().size(), 1u);

    // An expert of another set (or none) does not write: its entries would
    // outlive it.
    ExpertSet& other = NewSet();
    ExpertBase* stranger = Add(other, "Probe");
    EXPECT_FALSE(memory.WriteNeed(stranger, ExpertSolution{1, 0, 0, 1}));
    EXPECT_FALSE(memory.WriteSolution(nullptr, ExpertSolution{1, 0, 0, 1}));
    const qlr::Variable* written = Module()->CallFunction("Write", static_cast<qlr::Instance*>(&memory),
                                                          static_cast<qlr::Instance*>(stranger), 1, 1);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->value.i, 0);
    EXPECT_TRUE(memory.GetNeeds().empty());
    // A script's own "new Memory" is no memory: its natives do nothing.
    const qlr::Variable* own = Module()->CallFunction("OwnMemory", static_cast<qlr::Instance*>(a));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->value.i, 0);
}

TEST_F(ExpertTest, RemovingNeedsByExpertAndType)
{
    ExpertSet& set = NewSet();
    ExpertBase* a = Add(set, "Probe", 1);
    ExpertBase* b = Add(set, "Probe", 2);
    Memory& memory = set.GetMemory();
    for (ExpertBase* expert : {a, b})
        for (const int type : {1, 2, 2})
            ASSERT_TRUE(memory.WriteNeed(expert, ExpertSolution{type, 0, 0, type}));
    memory.RemoveNeedsByExpert(a, 2);
    EXPECT_EQ(memory.GetNeeds().size(), 4u);
    // Through the script: a's one need left, all four values.
    const qlr::Variable* first = Module()->CallFunction("FirstNeedsOf", static_cast<qlr::Instance*>(&memory),
                                                        static_cast<qlr::Instance*>(a));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value.i, 1001);
    memory.RemoveNeedsByExpert(a, -1);
    memory.RemoveNeedsByExpert(a, -1);
    ASSERT_EQ(memory.GetNeeds().size(), 3u);
    for (const MemoryEntry& entry : memory.GetNeeds())
        EXPECT_EQ(MarkOf(entry.expert), MarkOf(b)) << "b's needs stay";
}

TEST_F(ExpertTest, NeedCopiesStopAtTheDeclaredArray)
{
    ExpertSet& set = NewSet();
    ExpertBase* a = Add(set, "Probe");
    Memory& memory = set.GetMemory();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(memory.WriteNeed(a, ExpertSolution{4, 0, 0, 10 + i}));
    // The script's array of eight ints holds two needs.
    EXPECT_EQ(CallInt("Needs", memory, 4), 1211);
    // FirstNeedsOf declares five ints: one need, and its count is not one
    // when more exist — the copy stops at one.
    const qlr::Variable* first = Module()->CallFunction("FirstNeedsOf", static_cast<qlr::Instance*>(&memory),
                                                        static_cast<qlr::Instance*>(a));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value.i, 4012);
}

TEST_F(ExpertTest, TheCycleRunsAtItsTimesAndHandsControlOver)
{
    ExpertSet& set = NewSet();
    ExpertBase* a = Add(set, "Probe", 1, 3, 2);
    ExpertBase* b = Add(set, "Probe", 2, 0, 0);
    ASSERT_TRUE(a && b);
    struct Step {
        float time;
        bool runs;
    };
    // Starting from 300: the same time runs, a time within (0, 500) after
    // the last run does not, one 500 on does, as does one behind it.
    for (const Step step : {Step{300.0f, true}, Step{499.0f, false}, Step{799.0f, false}, Step{800.0f, true},
                            Step{1299.5f, false}, Step{790.0f, true}}) {
        ClearCalls();
        const float before = set.GetLastRunTime();
        set.Update(step.time);
        EXPECT_EQ(!Calls().empty(), step.runs) << step.time << " after " << before;
        EXPECT_EQ(set.GetLastRunTime(), step.runs ? step.time : before);
    }
    EXPECT_EQ(set.GetMemory().GetNeeds().size(), 3u) << "one need per run";

    // Needs, then proposals, each in list order; the same winner runs again
    // without losing control.
    ClearCalls();
    set.Update(5000.0f);
    EXPECT_EQ(Calls(), "An Bn Ap Bp Ar ");
    EXPECT_EQ(MarkOf(set.GetControllingExpert()), MarkOf(a));
    EXPECT_EQ(GetInt(a, "ran"), 245);
    EXPECT_EQ(LastOf(a), 245);
    // An array too short for the three values gets none of them.
    const qlr::Variable* shortArray = Module()->CallFunction("LastInto", static_cast<qlr::Instance*>(a));
    ASSERT_NE(shortArray, nullptr);
    EXPECT_EQ(shortArray->value.i, 0);

    // B offers more: A loses control first, then B runs.
    SetInt(b, "offer", 7);
    ClearCalls();
    set.Update(6000.0f);
    EXPECT_EQ(Calls(), "An Bn Ap Bp Al Br ");
    EXPECT_EQ(MarkOf(set.GetControllingExpert()), MarkOf(b));
    EXPECT_EQ(LastOf(a), -1) << "no last solution after losing control";
    EXPECT_FALSE(static_cast<Expert*>(a)->GetLastSolution().IsSet());
    EXPECT_EQ(LastOf(b), 745);
    EXPECT_EQ(static_cast<Expert*>(b)->GetLastSolution().priority, 7);

    // Without solutions the cycle stops before anyone runs.
    set.GetMemory().RemoveSolutionByExpert(a);
    set.GetMemory().RemoveSolutionByExpert(b);
    SetInt(a, "offer", 0);
    SetInt(b, "offer", 0);
    ClearCalls();
    set.Update(7000.0f);
    EXPECT_EQ(Calls(), "An Bn Ap Bp ");
    EXPECT_EQ(MarkOf(set.GetControllingExpert()), MarkOf(b));
}

TEST_F(ExpertTest, TheManagerUpdatesItsExpertSetsOnlyOnceStarted)
{
    tideai::AIManager manager(nullptr);
    ExpertSet& set = NewSet();
    Add(set, "Probe", 1, 1, 1);
    manager.AddExpertSet(&set);
    ClearCalls();
    manager.UpdateExperts();
    EXPECT_EQ(Calls(), "") << "not started";
    manager.Start();
    manager.UpdateExperts();
    EXPECT_EQ(Calls(), "An Ap Ar ");
    manager.RemoveExpertSet(&set);
}

// A save of one set: its record in a block of its own, the experts' blocks
// nested in it, read back by a reader that makes the experts by class name.
class SetReader : public qlr::SerializeInputAdapter, public ExpertResolver {
public:
    static constexpr qlr::uint kSave = 0x45564153u; // "SAVE"
    static constexpr qlr::uint kSetTag = 0x54455358u; // "XSET"

    SetReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, ExpertSet& set)
        : qlr::SerializeInputAdapter(kSave, 1, 0, stream, pool), m_set(set)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        if (type == kSetTag)
            return &m_set;
        if (type != Memory::kExpertTag || !className)
            return nullptr;
        qlr::Instance* expert = tideai::GetAIScriptModule()->New(className, true, nullptr);
        if (expert)
            made.push_back(expert);
        return expert;
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (!object)
            return;
        if (type == kSetTag)
            read = static_cast<ExpertSet*>(object)->Read(*this, *this);
        else if (type == Memory::kExpertTag)
            static_cast<qlr::Instance*>(object)->Serialize(*this);
    }
    ExpertSet& m_set;
    // Only the experts made here: a reference may name any block's object.
    ExpertBase* ResolveExpert(void* object) override
    {
        for (qlr::Instance* expert : made)
            if (static_cast<void*>(expert) == object)
                return dynamic_cast<ExpertBase*>(expert);
        return nullptr;
    }

    std::vector<qlr::Instance*> made;
    bool read = false;
};

std::vector<unsigned char> WriteSet(const ExpertSet& set)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SetReader::kSave, 1, 0, &stream);
    out.BeginObject(SetReader::kSetTag, nullptr, &set);
    set.Write(out);
    out.EndObject();
    EXPECT_TRUE(out.Close());
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

qlr::SerializeFactory::CreateFn NoFactory()
{
    return [](qlr::uint, const char*) -> void* { return nullptr; };
}

TEST_F(ExpertTest, TheSetComesBackFromItsSave)
{
    for (const char* name : {"Probe", "Quiet"})
        qlr::SerializeFactory::Register(name, NoFactory());
    ExpertSet& set = NewSet();
    ExpertBase* a = Add(set, "Probe", 1, 3, 2);
    ExpertBase* b = Add(set, "Probe", 2, 0, 7);
    Add(set, "Quiet");
    set.Update(300.0f); // b wins
    SetInt(b, "offer", 0);
    set.GetMemory().RemoveSolutionByExpert(b);
    set.Update(800.0f); // a wins, b loses control
    ASSERT_EQ(MarkOf(set.GetControllingExpert()), MarkOf(a));
    ASSERT_TRUE(set.GetMemory().WriteNeed(b, ExpertSolution{7, 9, 9, 3}));
    // Eleven needs of priority 5 step down to the key of priority 6's
    // first: both kinds come back, each in its place.
    ASSERT_TRUE(set.GetMemory().WriteNeed(a, ExpertSolution{8, 0, 0, 6}));
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(set.GetMemory().WriteNeed(b, ExpertSolution{8, i, 0, 5}));
    ASSERT_EQ(set.GetMemory().GetNeeds()[0].key, -6.0f);
    ASSERT_EQ(set.GetMemory().GetNeeds()[1].key, -6.0f);
    const std::vector<unsigned char> bytes = WriteSet(set);

    ExpertSet& back = NewSet();
    Add(back, "Probe", 1); // replaced by the save's experts
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    SetReader reader(&input, pool.get(), back);
    ASSERT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.CreateAllObjects());
    ASSERT_TRUE(reader.RestoreAllObjects());
    ASSERT_TRUE(reader.read) << LogText();

    ASSERT_EQ(back.GetExperts().size(), 3u);
    EXPECT_EQ(back.GetLastRunTime(), 800.0f);
    ExpertBase* a2 = back.GetExperts()[0];
    ExpertBase* b2 = back.GetExperts()[1];
    ASSERT_NE(MarkOf(a2), MarkOf(b2));
    EXPECT_EQ(MarkOf(back.GetControllingExpert()), MarkOf(a2));
    ASSERT_NE(dynamic_cast<Expert*>(a2), nullptr);
    EXPECT_EQ(dynamic_cast<Expert*>(back.GetExperts()[2]), nullptr);
    EXPECT_EQ(static_cast<Expert*>(a2)->GetLastSolution().first, 2);
    EXPECT_EQ(static_cast<Expert*>(a2)->GetLastSolution().priority, 2);
    EXPECT_FALSE(static_cast<Expert*>(b2)->GetLastSolution().IsSet());
    EXPECT_EQ(GetInt(a2, "ran"), 245) << "the script's own fields";

    const auto describe = [](const Memory& memory, const std::vector<ExpertBase*>& experts) {
        std::string text;
        for (const auto* list : {&memory.GetNeeds(), &memory.GetSolutions()}) {
            for (const MemoryEntry& entry : *list) {
                int index = 0;
                while (index < int(experts.size()) && experts[std::size_t(index)] != entry.expert)
                    ++index;
                text += std::to_string(entry.key) + "@" + std::to_string(index) + ":" +
                        std::to_string(entry.record.first) + "," + std::to_string(entry.record.second) + "," +
                        std::to_string(entry.record.third) + "," + std::to_string(entry.record.priority) + " ";
            }
            text += "| ";
        }
        return text;
    };
    EXPECT_EQ(describe(back.GetMemory(), back.GetExperts()), describe(set.GetMemory(), set.GetExperts()));
    // The order lives on: a new need of an equal priority goes first.
    ASSERT_TRUE(back.GetMemory().WriteNeed(b2, ExpertSolution{7, 1, 1, 3}));
    for (const MemoryEntry& entry : back.GetMemory().GetNeeds())
        if (entry.record.priority == 3) {
            EXPECT_EQ(entry.record.second, 1);
            break;
        }
    qlr::SerializeFactory::Clear();
}

// An expert's block as saves held it before experts kept their last
// solution: the script's variables alone. It reads back whole, without a
// last solution, and the blocks after it read as written; a block of the
// present layout keeps its solution.
TEST_F(ExpertTest, AnExpertBlockOfTheOlderLayoutReadsWithoutALastSolution)
{
    qlr::SerializeFactory::Register("Probe", NoFactory());
    ExpertSet& set = NewSet();
    ExpertBase* old = Add(set, "Probe", 1, 0, 3);
    ExpertBase* present = Add(set, "Probe", 2, 0, 0);
    static_cast<Expert*>(old)->RunSolution(ExpertSolution{3, 4, 5, 3});
    static_cast<Expert*>(present)->RunSolution(ExpertSolution{6, 7, 8, 9});
    SetInt(old, "ran", 111);
    SetInt(present, "ran", 222);
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(SetReader::kSave, 1, 0, &stream);
        out.BeginObject(Memory::kExpertTag, "Probe", old);
        old->ExpertBase::Serialize(out);
        out.EndObject();
        out.BeginObject(Memory::kExpertTag, "Probe", present);
        present->Serialize(out);
        out.EndObject();
        ASSERT_TRUE(out.Close());
    }
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    ExpertSet& unused = NewSet();
    SetReader reader(&input, pool.get(), unused);
    ASSERT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.CreateAllObjects());
    ASSERT_TRUE(reader.RestoreAllObjects());
    EXPECT_FALSE(reader.HasReadError());
    ASSERT_EQ(reader.made.size(), 2u);
    auto* oldBack = dynamic_cast<Expert*>(reader.made[0]);
    auto* presentBack = dynamic_cast<Expert*>(reader.made[1]);
    ASSERT_TRUE(oldBack && presentBack);
    EXPECT_EQ(GetInt(oldBack, "mark"), 1);
    EXPECT_EQ(GetInt(oldBack, "ran"), 111);
    EXPECT_FALSE(oldBack->GetLastSolution().IsSet());
    EXPECT_EQ(GetInt(presentBack, "mark"), 2);
    EXPECT_EQ(GetInt(presentBack, "ran"), 222);
    EXPECT_EQ(presentBack->GetLastSolution().first, 6);
    EXPECT_EQ(presentBack->GetLastSolution().third, 8);
    EXPECT_EQ(presentBack->GetLastSolution().priority, 9);
    for (qlr::Instance* expert : reader.made)
        expert->Delete();
    qlr::SerializeFactory::Clear();
}

} // namespace expert_tests
