// Tactics and their manager over an AI script module of their own: the
// assignment records checked in each update, the hooks the tactic's script
// hears (and in which order), the borrowed handlers, the arrays the natives
// fill, a tactic removed or found invalid while records still name it, and
// the manager's save record.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Object.h"
#include "AILib/Player.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/Tactic.h"
#include "AILib/TacticsManager.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "ai_script_fixture.h"
#include "support/ai_layers.h"
#include "support/identity.h"
#include "support/log_capture.h"

namespace {

// Which handler or side a test sees: a handler by its unit's serial, a side
// by its own (0 for none).
unsigned HandlerSerialOf(const qlr::Instance* instance)
{
    if (const auto* handler = dynamic_cast<const SingleObjectHandler*>(instance))
        return identity::SerialOf(handler->GetObject());
    return identity::SerialOf(dynamic_cast<const Player*>(instance));
}

template <class T> std::vector<unsigned> HandlerSerialsOf(const std::vector<T*>& instances)
{
    std::vector<unsigned> serials;
    for (const T* instance : instances)
        serials.push_back(HandlerSerialOf(instance));
    return serials;
}

std::vector<std::string> TacticNamesOf(const std::vector<TacticBase*>& tactics)
{
    std::vector<std::string> names;
    for (const TacticBase* tactic : tactics)
        names.emplace_back(tactic->GetName());
    return names;
}

constexpr qlr::uint kSaveType = qlr::MakeTypeCode('S', 'A', 'V', 'E');

class TacticsTest : public ai_script_test::AIScriptFixture {
protected:
    static constexpr const char* kScript =
        "class Object\n{\n}\n"
        "class Player\n{\n}\n"
        "class ObjectHandlerBase\n{\n}\n"
        "class SingleObjectHandler extends ObjectHandlerBase\n{\n}\n"
        "class TacticBase\n{\n}\n"
        "class Tactic\n{\n"
        " proto native void GetManagedObjects(out ObjectHandlerBase handlers[], out int count);\n"
        " proto native void SetPlayer(Player side);\n"
        " proto native Player GetPlayer();\n"
        " proto native void AssignObject(ObjectHandlerBase handler);\n"
        " proto native void BorrowObject(ObjectHandlerBase handler);\n"
        " proto native int RemoveManagedObject(ObjectHandlerBase handler);\n"
        " proto native int ReturnObject(ObjectHandlerBase handler);\n"
        " proto native void DropAllObjects();\n"
        " proto native void ReturnAllObjects();\n"
        " proto native int Manages(ObjectHandlerBase handler);\n"
        " proto native string GetName();\n"
        "}\n"
        "class TacticsManagerBase\n{\n}\n"
        "class TacticsManager\n{\n"
        " proto native void GetManagedObjects(out class records[], out int count);\n"
        " proto native void GetUnassignedObjects(out ObjectHandlerBase handlers[], out int count);\n"
        " proto native void GetTactics(out Tactic tactics[], out int count);\n"
        " proto native Player GetPlayer();\n"
        " proto native void AddTactic(Tactic tactic);\n"
        " proto native int RemoveTactic(Tactic tactic);\n"
        " proto native int NotifyObjectAssigned(ObjectHandlerBase handler);\n"
        " proto native ObjectHandlerBase NotifyObjectAssignedAt(int index);\n"
        " proto native void ManageObject(class record);\n"
        "}\n"
        "class Record\n{\n ObjectHandlerBase handler;\n Tactic tactic;\n}\n"
        // What the tactics' hooks heard, in order: +n for OnAssignObject of
        // handler n (its slot in `handlers`), -n for OnRemoveObject.
        "ObjectHandlerBase handlers[4];\n"
        "int heard[16];\n"
        "int heardCount;\n"
        "int updates;\n"
        "int generated;\n"
        "int Slot(ObjectHandlerBase h)\n{\n int i;\n for (i = 0; i < 4; i++)\n"
        "  if (handlers[i] == h)\n   return i + 1;\n return 0;\n}\n"
        "void Hear(int what)\n{\n if (heardCount < 16)\n  heard[heardCount] = what;\n"
        " heardCount = heardCount + 1;\n}\n"
        "class TestTactic extends Tactic\n{\n"
        " int valid;\n int needs;\n int score;\n"
        " int Validate()\n {\n  return valid;\n }\n"
        " int Needs(ObjectHandlerBase h)\n {\n  return needs;\n }\n"
        " void OnAssignObject(ObjectHandlerBase h)\n {\n  Hear(Slot(h));\n }\n"
        " void OnRemoveObject(ObjectHandlerBase h)\n {\n  Hear(-Slot(h));\n }\n"
        " void Update()\n {\n  updates = updates + 1;\n }\n"
        " int GetRandomizedForce()\n {\n  return score;\n }\n"
        "}\n"
        "class TestManager extends TacticsManager\n{\n"
        " void GenerateTactics()\n {\n  generated = generated + 1;\n }\n"
        "}\n"
        "TestManager NewManager()\n{\n return new TestManager;\n}\n"
        "TestTactic NewTactic(TestManager m, int valid, int needs)\n{\n"
        " TestTactic t = new TestTactic;\n t.valid = valid;\n t.needs = needs;\n m.AddTactic(t);\n return t;\n}\n"
        "void Assign(TestManager m, Tactic t, ObjectHandlerBase h)\n{\n"
        " Record r = new Record;\n r.handler = h;\n r.tactic = t;\n"
        " t.AssignObject(h);\n m.ManageObject(r);\n m.NotifyObjectAssigned(h);\n}\n"
        "void Borrow(Tactic t, ObjectHandlerBase h)\n{\n t.BorrowObject(h);\n}\n"
        "void Drop(Tactic t)\n{\n t.DropAllObjects();\n}\n"
        "int Manages(Tactic t, ObjectHandlerBase h)\n{\n return t.Manages(h);\n}\n"
        "int Remove(TestManager m, Tactic t)\n{\n return m.RemoveTactic(t);\n}\n"
        "ObjectHandlerBase packed[3];\n"
        "int packedCount;\n"
        "void Packed(Tactic t)\n{\n packedCount = -1;\n t.GetManagedObjects(packed, packedCount);\n}\n"
        "void DeleteManager(TestManager m)\n{\n delete m;\n}\n"
        "ObjectHandlerBase taken;\n"
        "void TakeAt(TestManager m, int index)\n{\n taken = m.NotifyObjectAssignedAt(index);\n}\n"
        "Player side;\n"
        "int sameSide;\n"
        "void Sides(TestManager m, Tactic t)\n{\n side = m.GetPlayer();\n sameSide = 0;\n if (t.GetPlayer() == side)\n  sameSide = 1;\n}\n";

    void SetUp() override
    {
        ScriptAPITest::SetUp();
        ASSERT_TRUE(LoadScripts(kScript)) << LogText();
        ai = std::make_unique<ailayers::AIWorld>();
        manager = Made<TacticsManagerBase>(Call("NewManager"));
        ASSERT_NE(manager, nullptr);
        for (int i = 0; i < 4; ++i) {
            units.push_back(new SingleObjectHandler(ai->AddUnit(qlr::Vector3(100.0f * float(i + 1), 100.0f, 0.0f))));
            Elements("handlers")[i].SetPtr(static_cast<qlr::Instance*>(units.back()));
        }
    }
    template <class T> static T* Made(const qlr::Variable* result)
    {
        return result ? dynamic_cast<T*>(static_cast<qlr::Instance*>(result->value.p)) : nullptr;
    }
    template <class... A> static const qlr::Variable* Call(const char* name, A... args)
    {
        return Module()->CallFunction(name, args...);
    }
    qlr::Instance* Script(int slot) const { return units[static_cast<std::size_t>(slot)]; }
    TacticBase* NewTactic(int valid, int needs)
    {
        return Made<TacticBase>(Call("NewTactic", Manager(), valid, needs));
    }
    static TacticBase* NewTacticFor(TacticsManagerBase* owner)
    {
        return Made<TacticBase>(Call("NewTactic", static_cast<qlr::Instance*>(owner), 1, 1));
    }
    qlr::Instance* Manager() const { return static_cast<qlr::Instance*>(manager); }
    void Assign(TacticBase* tactic, int slot) { Call("Assign", Manager(), Instance(tactic), Script(slot)); }
    static qlr::Instance* Instance(TacticBase* tactic) { return tactic; }
    // What the hooks heard since the last call.
    static std::vector<int> Heard()
    {
        std::vector<int> out;
        const int count = Global("heardCount")->value.i;
        for (int i = 0; i < count && i < 16; ++i)
            out.push_back(static_cast<const int*>(Global("heard")->value.p)[i]); // ints are packed
        Global("heardCount")->value.i = 0;
        return out;
    }
    std::vector<ObjectHandlerBase*> Unassigned() const { return manager->GetUnassigned(); }
    void Frame()
    {
        ai->Frame(10.0f * float(++frames));
    }

    TacticsManagerBase* manager = nullptr;
    std::vector<SingleObjectHandler*> units;
    int frames = 0;
};

TEST_F(TacticsTest, AManagerRegistersWithTheAIManagerAndUpdatesValidatedTacticsAfterGenerating)
{
    ai->manager->Start();
    TacticBase* kept = NewTactic(1, 1);
    TacticBase* invalid = NewTactic(0, 1);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(invalid, nullptr);
    kept->SetName("kept");
    invalid->SetName("invalid");
    ASSERT_EQ(manager->GetTactics().size(), 2u);
    Frame();
    // The invalid tactic is gone before the update; the valid one updates.
    EXPECT_EQ(TacticNamesOf(manager->GetTactics()), std::vector<std::string>{"kept"});
    EXPECT_EQ(Global("generated")->value.i, 1);
    EXPECT_EQ(Global("updates")->value.i, 1);
    Frame();
    EXPECT_EQ(Global("generated")->value.i, 2);
    EXPECT_EQ(Global("updates")->value.i, 2);
}

TEST_F(TacticsTest, AManagerTheScriptsDeleteLeavesTheAIManagerWithItsTactics)
{
    ai->manager->Start();
    NewTactic(1, 1);
    Frame();
    ASSERT_EQ(Global("updates")->value.i, 1);
    Call("DeleteManager", Manager());
    manager = nullptr;
    // The next updates run no manager (and read nothing freed).
    Frame();
    Frame();
    EXPECT_EQ(Global("updates")->value.i, 1);
    EXPECT_EQ(Global("generated")->value.i, 1);
}

TEST_F(TacticsTest, AHandlerNoLongerNeededIsBackAmongTheUnassignedInTheSameUpdate)
{
    for (SingleObjectHandler* unit : units)
        manager->OnObjectAdd(unit);
    TacticBase* tactic = NewTactic(1, 1);
    tactic->SetName("managing");
    Assign(tactic, 0);
    Assign(tactic, 1);
    EXPECT_EQ(Heard(), (std::vector<int>{1, 2}));
    EXPECT_EQ(HandlerSerialsOf(Unassigned()), HandlerSerialsOf(std::vector<ObjectHandlerBase*>{units[2], units[3]}));
    ASSERT_EQ(manager->GetRecords().size(), 2u);

    manager->Update();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(manager->GetRecords().size(), 2u);

    // Still valid and managing both, but needing neither: each leaves with
    // OnRemoveObject and is unassigned again before the update ends.
    tactic->GetIVariable("needs")->SetInt(0);
    manager->Update();
    EXPECT_EQ(Heard(), (std::vector<int>{-1, -2}));
    EXPECT_TRUE(manager->GetRecords().empty());
    EXPECT_TRUE(tactic->GetAssigned().empty());
    EXPECT_EQ(HandlerSerialsOf(Unassigned()),
              HandlerSerialsOf(std::vector<ObjectHandlerBase*>{units[2], units[3], units[0], units[1]}));
    // The tactic itself still validates and stays.
    EXPECT_EQ(TacticNamesOf(manager->GetTactics()), std::vector<std::string>{"managing"});
}

TEST_F(TacticsTest, DropAllObjectsRemovesAssignedHandlersFirstThenTheBorrowed)
{
    TacticBase* tactic = NewTactic(1, 1);
    Call("Borrow", Instance(tactic), Script(2));
    tactic->AssignObject(units[1]);
    tactic->AssignObject(units[0]);
    Heard();
    Call("Drop", Instance(tactic));
    EXPECT_EQ(Heard(), (std::vector<int>{-2, -1, -3}));
    EXPECT_TRUE(tactic->GetAssigned().empty());
    EXPECT_TRUE(tactic->GetBorrowed().empty());
    // Nothing left: nothing heard, and a handler not held answers -1.
    Call("Drop", Instance(tactic));
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(tactic->RemoveManagedObject(units[0]), -1);
    EXPECT_EQ(tactic->ReturnObject(units[0]), -1);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(TacticsTest, ABorrowedHandlerIsNotManagedButLeavesThroughReturnObject)
{
    TacticBase* tactic = NewTactic(1, 1);
    TacticBase* owner = NewTactic(1, 1);
    Call("Borrow", Instance(tactic), Script(0));
    Assign(owner, 0);
    EXPECT_EQ(Call("Manages", Instance(tactic), Script(0))->value.i, 0);
    EXPECT_EQ(Call("Manages", Instance(owner), Script(0))->value.i, 1);
    EXPECT_TRUE(tactic->HasBorrowed(units[0]));
    Heard();

    // The handler leaves the AI: the owner removes it, the borrower returns
    // it, and no record is left that names it.
    ObjectHandlerBase* gone = units[0];
    delete units[0];
    units[0] = nullptr;
    EXPECT_EQ(Heard(), (std::vector<int>{-1, -1}));
    EXPECT_FALSE(tactic->HasBorrowed(gone));
    EXPECT_FALSE(owner->Manages(gone));
    EXPECT_TRUE(manager->GetRecords().empty());
    manager->Update();
    EXPECT_TRUE(Heard().empty());
}

TEST_F(TacticsTest, GetManagedObjectsPacksAssignedThenLivingBorrowedUpToTheArraySize)
{
    TacticBase* tactic = NewTactic(1, 1);
    tactic->AssignObject(units[0]);
    tactic->BorrowObject(units[1]);
    tactic->BorrowObject(units[2]);
    tactic->BorrowObject(units[3]);
    units[1]->GetObject()->SetHealth(0.0f);

    const auto packed = [&]() {
        Call("Packed", Instance(tactic));
        std::vector<qlr::Instance*> out;
        for (int i = 0; i < 3; ++i)
            out.push_back(static_cast<qlr::Instance*>(Elements("packed")[i].p));
        return out;
    };
    // The dead borrowed handler leaves no gap; the fourth does not fit.
    EXPECT_EQ(HandlerSerialsOf(packed()),
              HandlerSerialsOf(std::vector<qlr::Instance*>{Script(0), Script(2), Script(3)}));
    EXPECT_EQ(Global("packedCount")->value.i, 3);

    // Fewer than the array holds: the places past the count keep what the
    // script had there.
    tactic->ReturnObject(units[3]);
    tactic->ReturnObject(units[2]);
    EXPECT_EQ(HandlerSerialsOf(packed()),
              HandlerSerialsOf(std::vector<qlr::Instance*>{Script(0), Script(2), Script(3)}));
    EXPECT_EQ(Global("packedCount")->value.i, 1);
}

TEST_F(TacticsTest, TheUnassignedPoolAnswersByHandlerAndByPlace)
{
    for (SingleObjectHandler* unit : units)
        manager->OnObjectAdd(unit);
    const struct {
        const char* what;
        int index;
        qlr::Instance* taken;
    } cases[] = {
        {"below the set", -1, nullptr},
        {"past the end", 4, nullptr},
        {"the second", 1, Script(1)},
        {"the last after it", 2, Script(3)},
    };
    for (const auto& c : cases) {
        Call("TakeAt", Manager(), c.index);
        EXPECT_EQ(HandlerSerialOf(static_cast<qlr::Instance*>(Global("taken")->value.p)), HandlerSerialOf(c.taken))
            << c.what;
    }
    EXPECT_EQ(HandlerSerialsOf(Unassigned()), HandlerSerialsOf(std::vector<ObjectHandlerBase*>{units[0], units[2]}));
    EXPECT_EQ(manager->NotifyObjectAssigned(units[2]), 1);
    EXPECT_EQ(manager->NotifyObjectAssigned(units[2]), -1);
}

TEST_F(TacticsTest, RemovingATacticDropsItsRecordsBeforeItIsDeleted)
{
    for (SingleObjectHandler* unit : units)
        manager->OnObjectAdd(unit);
    TacticBase* tactic = NewTactic(1, 1);
    TacticBase* other = NewTactic(1, 1);
    tactic->SetName("removed");
    other->SetName("other");
    Assign(tactic, 0);
    Assign(tactic, 1);
    Assign(other, 2);
    Heard();
    EXPECT_EQ(Call("Remove", Manager(), Instance(tactic))->value.i, 1);
    EXPECT_EQ(Heard(), (std::vector<int>{-1, -2}));
    // The records naming it went; its handlers are free again.
    ASSERT_EQ(manager->GetRecords().size(), 1u);
    EXPECT_EQ(TacticNamesOf(manager->GetTactics()), std::vector<std::string>{"other"});
    EXPECT_EQ(HandlerSerialsOf(Unassigned()),
              HandlerSerialsOf(std::vector<ObjectHandlerBase*>{units[3], units[0], units[1]}));
    // The next update reads only what lives (clean under the address
    // sanitizer), and a tactic removed twice answers 0.
    manager->Update();
    EXPECT_EQ(manager->GetRecords().size(), 1u);
    EXPECT_EQ(manager->RemoveTactic(tactic), 0);
}

TEST_F(TacticsTest, ATacticThatTurnsInvalidBetweenTheTwoStepsTakesItsRecordsWithIt)
{
    // The tactic validates while its records are checked and no longer
    // when the tactics are: its script switches on the first call.
    const std::string text =
        std::string(kScript) +
        "class Fickle extends TestTactic\n{\n"
        " int Validate()\n {\n  valid = valid - 1;\n  if (valid > 0)\n   return 1;\n  return 0;\n }\n}\n"
        "Tactic NewFickle(TestManager m)\n{\n"
        " Fickle t = new Fickle;\n t.valid = 2;\n t.needs = 1;\n m.AddTactic(t);\n return t;\n}\n";
    ai.reset();
    units.clear();
    ASSERT_TRUE(LoadScripts(text)) << LogText();
    ai = std::make_unique<ailayers::AIWorld>();
    manager = Made<TacticsManagerBase>(Call("NewManager"));
    ASSERT_NE(manager, nullptr);
    units.push_back(new SingleObjectHandler(ai->AddUnit(qlr::Vector3(100.0f, 100.0f, 0.0f))));
    Elements("handlers")[0].SetPtr(Script(0));
    manager->OnObjectAdd(units[0]);
    TacticBase* fickle = Made<TacticBase>(Call("NewFickle", Manager()));
    ASSERT_NE(fickle, nullptr);
    Assign(fickle, 0);
    EXPECT_TRUE(Unassigned().empty());

    manager->Update();
    EXPECT_TRUE(manager->GetTactics().empty());
    EXPECT_TRUE(manager->GetRecords().empty());
    EXPECT_EQ(HandlerSerialsOf(Unassigned()), HandlerSerialsOf(std::vector<ObjectHandlerBase*>{units[0]}));
    manager->Update();
    EXPECT_TRUE(Unassigned().size() == 1u);
}

TEST_F(TacticsTest, TheSidePassesToEveryTacticAndTheNativesAnswerIt)
{
    TacticBase* tactic = NewTactic(1, 1);
    Player player("north", 0, nullptr);
    manager->SetPlayer(&player);
    Call("Sides", Manager(), Instance(tactic));
    EXPECT_EQ(HandlerSerialOf(static_cast<qlr::Instance*>(Global("side")->value.p)), HandlerSerialOf(&player));
    EXPECT_EQ(Global("sameSide")->value.i, 1);
    tactic->SetName("hold the quay");
    EXPECT_STREQ(tactic->GetName(), "hold the quay");
    tactic->GetIVariable("score")->SetInt(-7);
    EXPECT_EQ(tactic->GetRandomizedForce(), -7);
    // The hooks a base tactic answers natively.
    TacticBase plain;
    EXPECT_FALSE(plain.Validate());
    EXPECT_FALSE(plain.Needs(units[0]));
    EXPECT_FALSE(plain.Offer(nullptr));
    EXPECT_EQ(plain.GetRandomizedForce(), 0);
}

// ---- the save record

constexpr qlr::uint kManagerTag = qlr::MakeTypeCode('M', 'T', 'S', 'C');

std::vector<unsigned char> SaveManager(TacticsManagerBase& manager)
{
    std::unique_ptr<qlr::StaticBuffer> strings(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::StaticBuffer* saved = qlr::g_pStatic;
    qlr::g_pStatic = strings.get();
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(kSaveType, 1, 0, &stream);
        out.BeginObject(kManagerTag, nullptr, &manager);
        manager.Serialize(out);
        out.EndObject();
        out.Close();
    }
    qlr::g_pStatic = saved;
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Reads the one manager block into the manager given.
class ManagerReader : public qlr::SerializeInputAdapter {
public:
    ManagerReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, TacticsManagerBase& manager)
        : qlr::SerializeInputAdapter(kSaveType, 1, 0, stream, pool), m_manager(manager)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char*) override
    {
        return type == kManagerTag ? &m_manager : nullptr;
    }
    void RestoreObject(void* object, qlr::uint, const char*) override
    {
        if (object == &m_manager)
            m_manager.Serialize(*this);
    }
    bool Load()
    {
        if (!IsValid() || !CreateAllObjects())
            return false;
        RestoreAllObjects();
        return !HasReadError();
    }

private:
    TacticsManagerBase& m_manager;
};

// True when the manager read the bytes without a read error.
bool LoadManager(TacticsManagerBase& manager, const std::vector<unsigned char>& bytes)
{
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    ManagerReader reader(&stream, pool.get(), manager);
    return reader.Load();
}

TEST_F(TacticsTest, ALoadReadsOneRecordPerTacticPresentAndARecountFails)
{
    TacticBase* first = NewTactic(1, 1);
    TacticBase* second = NewTactic(1, 1);
    first->SetName("first");
    second->SetName("second");
    const std::vector<unsigned char> two = SaveManager(*manager);
    first->SetName("changed");
    second->SetName("changed too");
    ASSERT_TRUE(LoadManager(*manager, two)) << LogText();
    EXPECT_STREQ(first->GetName(), "first");
    EXPECT_STREQ(second->GetName(), "second");

    // Three tactics present for two saved, or one: the load fails and says
    // so rather than reading the rest of the save out of step.
    for (int present : {3, 1}) {
        TacticsManagerBase* other = Made<TacticsManagerBase>(Call("NewManager"));
        ASSERT_NE(other, nullptr);
        for (int i = 0; i < present; ++i)
            NewTacticFor(other);
        log.lines.clear();
        EXPECT_FALSE(LoadManager(*other, two)) << present;
        EXPECT_NE(LogText().find("the save holds 2 tactics, " + std::to_string(present) + " are present"),
                  std::string::npos)
            << LogText();
    }
}

} // namespace
