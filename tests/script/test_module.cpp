#include <string>
#include <vector>

#include "common/qlr_memoryallocator.h"
#include "plat_heap.h"
#include "script_fixture.h"
#include "support/identity.h"
#include "support/instance_identity.h"

using namespace qlr;
using namespace qlr_test;
using identity::FunctionKeyOf;
using identity::IsSameVariable;
using identity::ModuleNameOf;
using identity::TypeKeyOf;

namespace {

// Refuses every heap request while it lives.
struct HeapRefusal {
    static bool Hook(size_t, void*) { return true; }
    HeapRefusal() { plat::SetHeapFaultHook(&Hook, nullptr); }
    ~HeapRefusal() { plat::SetHeapFaultHook(nullptr, nullptr); }
};

class Modules : public ScriptTest {};

TEST_F(Modules, TreeAndTypeLookups)
{
    ScriptModule* first = context->CreateModule("first", nullptr, 8192);
    ScriptModule* second = context->CreateModule("second", nullptr, 8192);
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(first->GetName().cstr(), "first");
    EXPECT_TRUE(first->GetStaticBuffer()->IsAllocated(first->GetName().cstr()));
    ASSERT_NE(first->GetParentModule(), nullptr);
    EXPECT_EQ(first->GetParentModule()->GetParentModule(), nullptr); // the root
    EXPECT_EQ(ModuleNameOf(first->GetParentModule()), ModuleNameOf(context));
    ASSERT_NE(first->GetContext(), nullptr);
    EXPECT_EQ(first->GetContext()->GetParentModule(), nullptr);
    EXPECT_EQ(ModuleNameOf(first->GetContext()), ModuleNameOf(context));
    EXPECT_TRUE(first->HasModule(context));
    EXPECT_FALSE(context->HasModule(first));
    EXPECT_EQ(context->GetNumModules(), 3u);
    EXPECT_EQ(ModuleNameOf(context->GetFirstChild()), "second"); // the newest child comes first
    EXPECT_EQ(context->RefCount(), 3);

    // Siblings each find their own type of the same name.
    VarType* ship1 = first->AddType("Ship", VT_CLASS, 0);
    VarType* ship2 = second->AddType("Ship", VT_CLASS, 0);
    ASSERT_TRUE(ship1 && ship2);
    EXPECT_EQ(ModuleNameOf(ship1->GetModule()), "first");
    EXPECT_EQ(ModuleNameOf(ship2->GetModule()), "second");
    EXPECT_EQ(TypeKeyOf(first->FindType("Ship", false)), TypeKeyOf(ship1));
    EXPECT_EQ(TypeKeyOf(second->FindClass("Ship")), TypeKeyOf(ship2));
    EXPECT_EQ(TypeKeyOf(first->FindType("int", false)), TypeKeyOf(context->GetIntType()));
    const uint firstTypes = first->GetVarTypes().Count();
    EXPECT_EQ(TypeKeyOf(first->AddType("Ship", VT_CLASS, 0)), TypeKeyOf(ship1)); // the module's own type again
    EXPECT_EQ(first->GetVarTypes().Count(), firstTypes);
    EXPECT_EQ(first->GetStats()->classes, 1u);

    // An ancestor's type of the same name does not stop a new one.
    VarType* ownInt = first->AddType("int", VT_INT, 4);
    ASSERT_NE(ownInt, nullptr);
    EXPECT_EQ(ModuleNameOf(ownInt->GetModule()), "first");
    EXPECT_EQ(first->GetVarTypes().Count(), firstTypes + 1);
    EXPECT_EQ(TypeKeyOf(first->FindType("int", false)), TypeKeyOf(ownInt));

    // From the root, children are searched only for text the root's chain
    // holds.
    EXPECT_EQ(context->FindType("Ship", false), nullptr);
    EXPECT_EQ(context->FindType("Ship", true), nullptr);
    context->AddString("Ship");
    EXPECT_EQ(context->FindType("Ship", false), nullptr);
    EXPECT_EQ(TypeKeyOf(context->FindType("Ship", true)), TypeKeyOf(ship2));

    EXPECT_TRUE(first->IsClass(static_cast<Class*>(ship1)));
    EXPECT_TRUE(first->IsClass(static_cast<Class*>(context->GetClassType())));
    EXPECT_FALSE(first->IsClass(static_cast<Class*>(ship2)));
    EXPECT_EQ(first->FindClass("int"), nullptr);

    // A child under a module holds a reference to it until it goes.
    ScriptModule* grandchild = context->CreateModule("leaf", first, 4096);
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(first->RefCount(), 2);
    EXPECT_EQ(TypeKeyOf(grandchild->FindType("Ship", false)), TypeKeyOf(ship1));
    grandchild->Release();
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(first->GetFirstChild(), nullptr);
    EXPECT_EQ(context->GetNumModules(), 3u);
    second->Release();
    EXPECT_EQ(context->GetNumModules(), 2u);
    EXPECT_EQ(ModuleNameOf(context->GetFirstChild()), "first");
}

TEST_F(Modules, AddClassRefusesANameTheModuleHas)
{
    ScriptModule* module = context->CreateModule("m", nullptr, 8192);
    module->AddType("Ship", VT_CLASS, 0);
    Class* twin = new Class(module, "Ship", 16, nullptr);
    EXPECT_FALSE(module->AddClass(twin, 0));
    delete twin;
    Class* open = new Class(module, "Boat", 16, nullptr);
    EXPECT_TRUE(module->AddClass(open, CF_OPEN));
    EXPECT_EQ(open->GetFlags(), static_cast<uint>(CF_OPEN));
    ASSERT_NE(identity::SerialOf(open), 0u);
    EXPECT_EQ(identity::SerialOf(module->FindClass("Boat")), identity::SerialOf(open));
    EXPECT_EQ(open->GetIndex(), 1u);
    ASSERT_NE(module->GetTypeVariable(1), nullptr);
    EXPECT_EQ(TypeKeyOf(module->GetTypeVariable(1)->GetType()), TypeKeyOf(open));
}

TEST_F(Modules, GlobalsAndFunctionsThroughTheChain)
{
    ScriptModule* module = context->CreateModule("m", nullptr, 1 << 18);
    Variable* top = context->AddVariable("shared", context->GetIntType(), 1, 0);
    ASSERT_NE(top, nullptr);
    const uint globals = module->GetGlobalVariables().Count();
    EXPECT_TRUE(IsSameVariable(module->AddVariable("shared", context->GetFloatType(), 1, 0), top));
    EXPECT_EQ(module->GetGlobalVariables().Count(), globals);
    EXPECT_TRUE(IsSameVariable(module->GetVariable("shared"), top));
    EXPECT_EQ(module->GetVariableIndex("shared"), -1);
    Variable* own = module->AddVariable("own", context->GetIntType(), 1, VF_CONST);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->flags, VF_CONST | VF_GLOBAL);
    EXPECT_EQ(module->GetVariableIndex("own"), 0);
    EXPECT_EQ(context->GetVariable("own"), nullptr);
    EXPECT_EQ(module->GetStats()->globalVariables, 1u);

    // Globals hold at most 0x8000 elements (a vector counts three).
    EXPECT_NE(module->AddVariable("big", context->GetIntType(), 0x8000, VF_INLINE), nullptr);
    EXPECT_EQ(module->AddVariable("bigger", context->GetIntType(), 0x8001, VF_INLINE), nullptr);
    EXPECT_EQ(module->AddVariable("vectors", context->GetVectorType(), 0x2AAB, 0), nullptr);
    EXPECT_EQ(module->AddVariable("nothing", nullptr, 1, 0), nullptr);

    Funct* up = AddFunction(context, "Up", {}, nullptr);
    Funct* down = AddFunction(module, "Down", {}, nullptr);
    EXPECT_EQ(FunctionKeyOf(module->GetFunction("Up")), FunctionKeyOf(up));
    EXPECT_EQ(FunctionKeyOf(module->GetFunction("Down")), FunctionKeyOf(down));
    EXPECT_EQ(context->GetFunction("Down"), nullptr);
    EXPECT_EQ(module->GetFunctionIndex("Down"), 0);
    EXPECT_EQ(module->GetFunctionIndex("Up"), -1);
    EXPECT_EQ(module->GetFunction("Sideways"), nullptr);
    EXPECT_EQ(FunctionKeyOf(module->GetFunction(0u)), FunctionKeyOf(down));
    EXPECT_EQ(module->GetFunction(1u), nullptr);

    Variable* member = module->CreateClassVariable("items", "int", 3);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->flags, VF_MEMBER | VF_INLINE);
    EXPECT_EQ(member->value.p, nullptr); // members get their storage in each instance
    EXPECT_EQ(module->CreateClassVariable("one", "float", 1)->flags, VF_MEMBER);
    EXPECT_EQ(module->CreateClassVariable("bad", "nosuchtype", 1), nullptr);
}

// A module files each name under the copy of it that the first of its pools
// upwards holds. A child that pooled a name before its parent did holds a
// copy of its own, yet it finds what the parent files under that name, by
// text or by its own copy; names given as text no pool holds are pooled
// when they are filed.
TEST_F(Modules, NamesAreFoundWhicheverPoolHoldsTheirCopy)
{
    ScriptModule* module = context->CreateModule("m", nullptr, 1 << 16);
    ASSERT_NE(module, nullptr);
    const char* ownGlobal = module->AddString("lateGlobal");
    const char* ownFunction = module->AddString("LateFunction");
    const char* ownType = module->AddString("LateType");
    Variable* global = context->AddVariable("lateGlobal", context->GetIntType(), 1, 0);
    Funct* function = AddFunction(context, "LateFunction", {}, nullptr);
    VarType* type = context->AddType("LateType", VT_CLASS, 0);
    ASSERT_TRUE(global && function && type);
    // Two copies of each name: the context's lies in its own pool, the
    // module's in the module's.
    const char* rootGlobal = context->FindString("lateGlobal");
    ASSERT_NE(rootGlobal, nullptr);
    EXPECT_STREQ(rootGlobal, ownGlobal);
    EXPECT_TRUE(context->GetStaticBuffer()->IsAllocated(rootGlobal));
    EXPECT_FALSE(module->GetStaticBuffer()->IsAllocated(rootGlobal));
    EXPECT_TRUE(module->GetStaticBuffer()->IsAllocated(ownGlobal));

    enum Filed { GLOBAL, FUNCTION, TYPE };
    struct Case {
        const char* text;
        const char* ownCopy;
        Filed filed;
    };
    for (const Case& c : {Case{"lateGlobal", ownGlobal, GLOBAL}, Case{"LateFunction", ownFunction, FUNCTION},
                          Case{"LateType", ownType, TYPE}}) {
        SCOPED_TRACE(c.text);
        for (Variable* found : {module->GetVariable(c.text), module->GetInternedVariable(c.ownCopy)}) {
            if (c.filed == GLOBAL)
                EXPECT_TRUE(IsSameVariable(found, global));
            else
                EXPECT_EQ(found, nullptr);
        }
        for (Funct* found : {module->GetFunction(c.text), module->GetFunction(c.ownCopy)})
            EXPECT_EQ(FunctionKeyOf(found), c.filed == FUNCTION ? FunctionKeyOf(function) : FunctionKeyOf(nullptr));
        for (VarType* found : {module->FindType(c.text, false), module->FindInternedType(c.ownCopy)})
            EXPECT_EQ(TypeKeyOf(found), c.filed == TYPE ? TypeKeyOf(type) : TypeKeyOf(nullptr));
    }

    // A global whose name is text of the caller's.
    const std::string name = "callerText";
    Variable* loose = module->AllocVariable(context->GetIntType(), 1, true, VF_GLOBAL);
    ASSERT_NE(loose, nullptr);
    loose->name = name.c_str();
    ASSERT_TRUE(module->AddVariable(loose));
    EXPECT_TRUE(IsSameVariable(module->GetVariable("callerText"), loose));
    EXPECT_EQ(module->GetVariableIndex("callerText"), 0);
}

TEST_F(Modules, ConstantsFoldIntoOne)
{
    ScriptModule* module = context->CreateModule("m", nullptr, 1 << 16);
    StaticBuffer* buffer = module->GetStaticBuffer();

    const uint start = buffer->Allocated();
    EXPECT_TRUE(IsSameVariable(module->AddConstantI(7), context->GetSharedInt(7)));
    Variable* seven = module->AddConstantI(7);
    EXPECT_TRUE(IsSameVariable(module->AddConstantI(7), seven));
    EXPECT_EQ(buffer->Allocated(), start);
    Variable* thousand = module->AddConstantI(1000);
    ASSERT_NE(thousand, nullptr);
    EXPECT_TRUE(thousand->IsConst());
    const uint used = buffer->Allocated();
    EXPECT_TRUE(IsSameVariable(module->AddConstantI(1000), thousand));
    EXPECT_EQ(buffer->Allocated(), used);
    EXPECT_EQ(module->GetStats()->foldedConstants, 1u);

    EXPECT_TRUE(IsSameVariable(module->AddConstantF(0.0f), context->GetSharedFloat(false)));
    EXPECT_TRUE(IsSameVariable(module->AddConstantF(1.0f), context->GetSharedFloat(true)));
    Variable* half = module->AddConstantF(0.5f);
    EXPECT_TRUE(IsSameVariable(module->AddConstantF(0.5f), half));
    Variable* bits = module->AddConstantI(0x3F000000); // same bits, another type
    ASSERT_NE(bits, nullptr);
    EXPECT_FALSE(IsSameVariable(bits, half));
    EXPECT_EQ(TypeKeyOf(bits->GetType()), TypeKeyOf(context->GetIntType()));

    // Tokens: the type follows the token where the declaration leaves it open.
    const TToken text{"abc", TT_QSTRING, 0};
    const TToken empty{"", TT_QSTRING, 0};
    const TToken real{"3.5", TT_NUMBER, 0};
    const TToken whole{"3", TT_NUMBER, 0};
    const TToken word{"x", TT_STRING, 0};
    const TToken triple{"1 2 3", TT_QSTRING, 0};
    Variable* abc = module->AddConstant(context->GetStringType(), &text, true);
    ASSERT_NE(abc, nullptr);
    EXPECT_TRUE(IsSameVariable(module->AddConstant(context->GetStringType(), &text, true), abc));
    EXPECT_TRUE(IsSameVariable(module->AddConstant(context->GetStringType(), &empty, true),
                               context->GetSharedEmptyString()));
    EXPECT_EQ(TypeKeyOf(module->AddConstant(context->GetVoidType(), &real, false)->GetType()),
              TypeKeyOf(context->GetFloatType()));
    EXPECT_EQ(TypeKeyOf(module->AddConstant(context->GetVoidType(), &whole, false)->GetType()),
              TypeKeyOf(context->GetIntType()));
    EXPECT_TRUE(IsSameVariable(module->AddConstant(context->GetVoidType(), &text, false), abc));
    EXPECT_TRUE(IsSameVariable(module->AddConstant(context->GetIntType(), &whole, true), context->GetSharedInt(3)));
    Variable* unshared = module->AddConstant(context->GetIntType(), &whole, false);
    ASSERT_NE(unshared, nullptr);
    EXPECT_FALSE(IsSameVariable(unshared, context->GetSharedInt(3)));
    EXPECT_EQ(unshared->value.GetInt(), 3);
    EXPECT_EQ(TypeKeyOf(module->AddConstant(context->GetVectorType(), &real, false)->GetType()),
              TypeKeyOf(context->GetFloatType()));

    // Vector constants fold by their elements.
    Variable* v = module->AddConstant(context->GetVectorType(), &triple, false);
    ASSERT_NE(v, nullptr);
    const uint withVector = buffer->Allocated();
    EXPECT_TRUE(IsSameVariable(module->AddConstant(context->GetVectorType(), &triple, false), v));
    EXPECT_EQ(buffer->Allocated(), withVector);

    // A token that does not fit gives null and takes nothing from the buffer.
    const uint before = buffer->Allocated();
    EXPECT_EQ(module->AddConstant(context->GetIntType(), &word, false), nullptr);
    EXPECT_EQ(buffer->Allocated(), before);
}

TEST_F(Modules, ConstantKeysHashAndCompareByValue)
{
    VarType* i = context->GetIntType();
    auto array = [&](int first, int second) {
        Variable* v = context->AllocVariable(i, 2, true, VF_INLINE | VF_CONST);
        static_cast<int*>(v->value.p)[0] = first;
        static_cast<int*>(v->value.p)[1] = second;
        return v;
    };
    auto word = [&](VarType* type, int value) {
        Variable* v = context->AllocVariable(type, 0, true, VF_CONST);
        v->value.SetInt(value);
        return v;
    };
    // Arrays compare by their elements, single values by their word; the
    // type, the module and the inline flag keep constants apart.
    Variable* arrA = array(5, 6);
    Variable* arrB = array(5, 6);
    Variable* arrC = array(5, 7);
    Variable* plainA = word(i, 5);
    Variable* plainB = word(i, 5);
    Variable* floatFive = word(context->GetFloatType(), 5);
    ScriptModule* module = context->CreateModule("m", nullptr, 4096);
    Variable* elsewhere = word(i, 5);
    elsewhere->module = module;
    EXPECT_TRUE(ConstantTraits::Equal(arrA, arrB));
    EXPECT_FALSE(ConstantTraits::Equal(arrA, arrC));
    EXPECT_TRUE(ConstantTraits::Equal(plainA, plainB));
    EXPECT_FALSE(ConstantTraits::Equal(plainA, floatFive));
    EXPECT_FALSE(ConstantTraits::Equal(plainA, elsewhere));
    EXPECT_FALSE(ConstantTraits::Equal(plainA, arrA));
    EXPECT_EQ(ConstantTraits::Hash(arrA), ConstantTraits::Hash(arrB));
    EXPECT_EQ(ConstantTraits::Hash(plainA), (i->GetIndex() << 24) | 5u);
    EXPECT_EQ(ConstantTraits::Hash(floatFive), (context->GetFloatType()->GetIndex() << 24) | 5u);

    HashMap<const Variable*, int, ConstantTraits> map;
    EXPECT_TRUE(map.Insert(arrA, 1));
    EXPECT_FALSE(map.Insert(arrB, 2)) << "equal by value";
    EXPECT_TRUE(map.Insert(arrC, 3));
    EXPECT_TRUE(map.Insert(plainA, 4));
    EXPECT_FALSE(map.Insert(plainB, 5));
    EXPECT_TRUE(map.Insert(floatFive, 6));
    EXPECT_EQ(map.Find(arrB), 1);
    EXPECT_EQ(map.Find(plainB), 4);
}

TEST_F(Modules, CleanupEmptiesTheTables)
{
    ScriptModule* module = context->CreateModule("m", nullptr, 1 << 16);
    Class* cls = AddClass(module, "Thing");
    AddMember(module, cls, "name", "string");
    AddMethod(module, cls, "Go");
    cls->SetPoolLimit(4);
    Instance* pooled = module->New(cls, false, nullptr);
    pooled->GetIVariable(0u)->SetPtr(Text("a text kept in a pooled instance"));
    pooled->Delete();
    EXPECT_EQ(cls->GetPoolCount(), 1u);
    Variable* global = module->AddVariable("g", context->GetStringType(), 1, 0);
    global->value.SetPtr(Text("a global's own text"));
    AddFunction(module, "F", {context->GetIntType()}, context->GetIntType());
    module->AddMemberRef(&global->value, cls->GetVariable(0u));
    module->AddCallRef(CallRef{module, 1, 0, nullptr});
    module->SetDebugInfo(new DebugInfo());
    module->AddConstantI(1234);
    const uint memory = context->GetStats()->memory;

    module->Cleanup();
    EXPECT_EQ(module->GetVarTypes().Count(), 0u);
    EXPECT_EQ(module->GetGlobalVariables().Count(), 0u);
    EXPECT_EQ(module->GetGlobalFunctions().Count(), 0u);
    EXPECT_EQ(module->GetNumMemberRefs(), 0u);
    EXPECT_EQ(module->GetNumCallRefs(), 0u);
    EXPECT_EQ(module->GetDebugInfo(), nullptr);
    EXPECT_EQ(module->FindType("Thing", false), nullptr);
    EXPECT_EQ(module->GetVariable("g"), nullptr);
    EXPECT_EQ(module->GetFunction("F"), nullptr);
    EXPECT_LT(context->GetStats()->memory, memory); // the pooled instance went back

    // It compiles into an empty module again.
    Class* again = AddClass(module, "Thing");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetIndex(), 0u);
    Variable* thousand = module->AddConstantI(1234);
    ASSERT_NE(thousand, nullptr);
    const uint used = module->GetStaticBuffer()->Allocated();
    EXPECT_TRUE(IsSameVariable(module->AddConstantI(1234), thousand));
    EXPECT_EQ(module->GetStaticBuffer()->Allocated(), used);
}

TEST_F(Modules, AFullBufferFailsCleanly)
{
    ScriptModule* module = context->CreateModule("tiny", nullptr, 160);
    ASSERT_NE(module, nullptr);
    const uint made = module->GetStaticBuffer()->Allocated();
    // Fill the pool, then every maker answers null and the tables stay whole.
    while (module->GetStaticBuffer()->AllocData(4)) {}
    EXPECT_EQ(module->AllocVariable(), nullptr);
    EXPECT_EQ(module->AllocVariable(context->GetIntType(), 1, true, 0), nullptr);
    EXPECT_EQ(module->AddType("Fresh", VT_CLASS, 0), nullptr);
    EXPECT_EQ(module->AddVariable("fresh", context->GetIntType(), 1, 0), nullptr);
    EXPECT_EQ(module->AddConstantI(77777), nullptr);
    EXPECT_EQ(module->AddString("fresh text"), nullptr);
    EXPECT_EQ(module->GetVarTypes().Count(), 0u);
    EXPECT_EQ(module->GetGlobalVariables().Count(), 0u);
    // Known texts and shared constants still answer.
    EXPECT_TRUE(IsSameVariable(module->AddConstantI(3), context->GetSharedInt(3)));
    EXPECT_EQ(TypeKeyOf(module->FindType("int", false)), TypeKeyOf(context->GetIntType()));

    // Cleanup gives the buffer back: the module takes new things again and
    // keeps its name.
    module->Cleanup();
    EXPECT_EQ(module->GetStaticBuffer()->Allocated(), made);
    EXPECT_NE(module->AddVariable("fresh", context->GetIntType(), 1, 0), nullptr);
    EXPECT_STREQ(module->GetName().cstr(), "tiny");

    // A class whose type variable no longer fits is not kept.
    ScriptModule* small = context->CreateModule("small", nullptr, 4096);
    small->AddString("Late");
    while (small->GetStaticBuffer()->AllocData(4)) {}
    EXPECT_EQ(small->AddType("Late", VT_CLASS, 0), nullptr);
    EXPECT_EQ(small->FindType("Late", false), nullptr);
    EXPECT_EQ(small->GetStats()->classes, 0u);
}

TEST_F(Modules, RefusedMemoryFailsCleanly)
{
    context->AddString("Refused");
    context->AddString("m2");
    const uint types = context->GetVarTypes().Count();
    std::vector<void*> blocks;
    {
        HeapRefusal refuse;
        EXPECT_EQ(context->CreateModule("m2", nullptr, 4096), nullptr);
        // Exhaust the small blocks of a class's size: the class object is
        // then refused.
        for (int i = 0; i < 100000; ++i) {
            void* block = g_pSmallBlockAllocator->Alloc(sizeof(Class));
            if (!block)
                break;
            blocks.push_back(block);
        }
        EXPECT_EQ(context->AddType("Refused", VT_CLASS, 0), nullptr);
        EXPECT_EQ(context->AllocString(100, nullptr), nullptr);
        EXPECT_EQ(context->CreateThread(true), nullptr);
    }
    for (void* block : blocks)
        g_pSmallBlockAllocator->Free(block);
    EXPECT_EQ(context->GetVarTypes().Count(), types);
    EXPECT_EQ(context->FindType("Refused", false), nullptr);
    EXPECT_NE(context->AddType("Refused", VT_CLASS, 0), nullptr);
}

} // namespace
