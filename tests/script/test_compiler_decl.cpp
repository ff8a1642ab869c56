// Declaration-only scripts and the objects they build in the module.
#include <functional>

#include "compiler_fixture.h"
#include "support/identity.h"
#include "support/instance_identity.h"

using namespace qlr;
using namespace qlr_test;
using identity::IsSameFunction;
using identity::IsSameText;
using identity::IsSameVariable;
using identity::SerialOf;
using identity::TypeKeyOf;

namespace {

std::string Script(const char* name)
{
    return std::string(QLR_TEST_DATA_DIR) + "/scripts/" + name;
}

class Declarations : public CompilerTest {
protected:
    void Load(const char* name)
    {
        ASSERT_TRUE(CompileFile(Script(name))) << (log.lines.empty() ? "" : log.lines[0]);
        EXPECT_TRUE(log.lines.empty());
    }
    // The parameter i of a function.
    static Variable* Parm(Funct* f, uint i) { return f->GetVariable(i); }
};

TEST_F(Declarations, ConstantsFromLiteralsAndNamedConstants)
{
    Load("decl_constants.c");
    struct Scalar {
        const char* name;
        VType kind;
    };
    for (const Scalar& s : {Scalar{"LIMIT", VT_INT}, Scalar{"RATE", VT_FLOAT}, Scalar{"TITLE", VT_STRING},
                            Scalar{"ORIGIN", VT_VECTOR}, Scalar{"COPY", VT_INT}}) {
        Variable* v = Global(s.name);
        ASSERT_NE(v, nullptr) << s.name;
        EXPECT_EQ(v->GetVType(), s.kind) << s.name;
        EXPECT_EQ(v->flags & (VF_CONST | VF_GLOBAL), VF_CONST | VF_GLOBAL) << s.name;
    }
    EXPECT_EQ(Global("LIMIT")->value.GetInt(), 5);
    EXPECT_FLOAT_EQ(Global("RATE")->value.GetFloat(), 2.5f);
    EXPECT_STREQ(Global("TITLE")->value.GetString(), "Varnhold");
    EXPECT_TRUE(context->IsStatic(Global("TITLE")->value.GetString()));
    EXPECT_EQ(Floats(Global("ORIGIN"), 2), 3.0f);
    EXPECT_EQ(Global("COPY")->value.GetInt(), 5);

    // Lists: literals, hexadecimal, negative numbers and named constants,
    // converted to the element type; a list may go on over lines.
    Variable* table = Global("TABLE");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsPtr());
    EXPECT_EQ(table->ArraySize(), 4u);
    EXPECT_EQ(Ints(table, 0), 1);
    EXPECT_EQ(Ints(table, 1), 5);
    EXPECT_EQ(Ints(table, 2), -3);
    EXPECT_EQ(Ints(table, 3), 16);
    Variable* scale = Global("SCALE");
    EXPECT_EQ(Floats(scale, 0), 5.0f);
    EXPECT_EQ(Floats(scale, 1), 0.5f);
    EXPECT_EQ(Floats(scale, 2), 2.5f);
    auto* names = static_cast<const char**>(Global("NAMES")->value.p);
    EXPECT_STREQ(names[0], "a");
    EXPECT_TRUE(IsSameText(Global("TITLE")->value.GetString(), names[1]));
    Variable* corners = Global("CORNERS");
    EXPECT_EQ(corners->arrayLength, 2u);
    EXPECT_EQ(Floats(corners, 2), 1.0f);
    EXPECT_EQ(Floats(corners, 3), 1.0f);
    EXPECT_EQ(Floats(corners, 5), 3.0f);
    EXPECT_EQ(module->GetStats()->globalVariables, 9u);
}

TEST_F(Declarations, ArraysAndVectorsTakeTheirShapes)
{
    Load("decl_arrays.c");
    struct Shape {
        const char* name;
        VType kind;
        bool inlineStorage;
        uint elementCount;
        uint arrayLength;
        bool storage;
    };
    const Shape shapes[] = {
        {"single", VT_INT, false, 1, 1, false},  {"row", VT_INT, true, 10, 1, true},
        {"grid", VT_INT, true, 4, 3, true},      {"open", VT_INT, true, 0, 1, false},
        {"values", VT_FLOAT, true, 4, 1, true},  {"position", VT_VECTOR, true, 3, 0, true},
        {"path", VT_VECTOR, true, 3, 5, true},   {"spare", VT_VECTOR, true, 3, 1, true},
        {"labels", VT_STRING, true, 2, 1, true},
    };
    for (const Shape& s : shapes) {
        Variable* v = Global(s.name);
        ASSERT_NE(v, nullptr) << s.name;
        EXPECT_EQ(v->GetVType(), s.kind) << s.name;
        EXPECT_EQ(v->IsPtr(), s.inlineStorage) << s.name;
        EXPECT_EQ(v->elementCount, s.elementCount) << s.name;
        EXPECT_EQ(v->arrayLength, s.arrayLength) << s.name;
        if (s.inlineStorage) {
            EXPECT_EQ(v->value.p != nullptr, s.storage) << s.name;
        }
        EXPECT_TRUE(v->flags & VF_GLOBAL) << s.name;
    }
    // Element i, j of grid[3][4] is number i * 4 + j: twelve of them.
    EXPECT_EQ(Global("grid")->ArraySize(), 12u);
    EXPECT_EQ(Global("path")->ArraySize(), 15u);
    auto* texts = static_cast<const char**>(Global("labels")->value.p);
    EXPECT_TRUE(IsSameText(context->GetEmptyString(), texts[1]));
}

TEST_F(Declarations, ClassesMethodsAndAliases)
{
    Load("decl_classes.c");
    Class* unit = ClassOf("Unit");
    Class* carrier = ClassOf("Carrier");
    ASSERT_TRUE(unit && carrier);

    // The class declared ahead gave way to the derived class at its index:
    // a variable declared with it in between has the new class.
    EXPECT_EQ(SerialOf(carrier->GetSuper()), SerialOf(unit));
    EXPECT_EQ(SerialOf(carrier->GetTopSuper()), SerialOf(unit));
    EXPECT_EQ(TypeKeyOf(Global("flagship")->GetType()), TypeKeyOf(carrier));
    EXPECT_EQ(carrier->GetFlags() & CF_OPEN, 0u);
    EXPECT_EQ(unit->GetFlags() & CF_OPEN, 0u);

    // Members: the base's first, a member declared again is the same one.
    ASSERT_EQ(unit->GetNumVariables(), 3u);
    ASSERT_EQ(carrier->GetNumVariables(), 5u);
    Variable* health = unit->GetVariable("health");
    EXPECT_TRUE(IsSameVariable(carrier->GetVariable("health"), health));
    EXPECT_EQ(health->flags & VF_MEMBER, VF_MEMBER);
    EXPECT_EQ(health->memberIndex, 0);
    EXPECT_EQ(carrier->GetVariable("bays")->memberIndex, 4);
    EXPECT_EQ(carrier->GetVariable("bays")->ArraySize(), 4u);
    Variable* max = unit->GetVariable("MAX");
    EXPECT_TRUE(max->IsConst());
    EXPECT_EQ(max->value.GetInt(), 100);
    // Constant members give sizes and defaults.
    Funct* launch = carrier->GetMethod("Launch");
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(Parm(launch, 0)->value.GetInt(), 4);
    EXPECT_EQ(Parm(launch, 1)->value.GetInt(), 100);

    // Methods: the override takes the base's slot and shares its
    // parameters; the body given outside the class is the declared method.
    Funct* move = unit->GetMethod("Move");
    ASSERT_NE(move, nullptr);
    EXPECT_NE(move->GetCode(), nullptr);
    EXPECT_TRUE(IsSameFunction(carrier->GetMethod("Move"), move));
    EXPECT_EQ(move->GetNumParameters(), 2u);
    EXPECT_EQ(Parm(move, 1)->flags & VF_DEFAULT, VF_DEFAULT);
    EXPECT_FLOAT_EQ(Parm(move, 1)->value.GetFloat(), 1.5f);
    const int damage = unit->GetMethodIndex("Damage");
    ASSERT_GE(damage, 0);
    Funct* baseDamage = unit->GetMethod(static_cast<uint>(damage));
    Funct* override = carrier->GetMethod(static_cast<uint>(damage));
    ASSERT_TRUE(override && baseDamage);
    EXPECT_FALSE(IsSameFunction(override, baseDamage));
    EXPECT_EQ(carrier->GetMethodIndex("Damage"), damage);
    EXPECT_TRUE(IsSameVariable(Parm(override, 0), Parm(baseDamage, 0)));
    EXPECT_TRUE(IsSameVariable(override->GetReturnVariable(), baseDamage->GetReturnVariable()));
    EXPECT_TRUE(override->IsFlagSet(FF_BODY));

    // Constructor and destructor by name, 1-based.
    ASSERT_NE(carrier->GetConstructor(), 0u);
    EXPECT_STREQ(carrier->GetMethod(carrier->GetConstructor() - 1)->GetName(), "Carrier");
    EXPECT_STREQ(carrier->GetMethod(carrier->GetDestructor() - 1)->GetName(), "~Carrier");
    EXPECT_STREQ(unit->GetMethod(unit->GetDestructor() - 1)->GetName(), "~Unit");
    EXPECT_EQ(unit->GetConstructor(), 0u);

    // "cache 5000" inside a method: at most 1024.
    EXPECT_EQ(unit->GetPoolLimit(), 1024u);

    VarType* real = module->FindType("real", false);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->GetVType(), VT_FLOAT);
    EXPECT_EQ(TypeKeyOf(Global("draft")->GetType()), TypeKeyOf(real));
    EXPECT_EQ(module->GetStats()->classes, 2u);
}

// What a word names is read again once a class or a global is declared, or
// a class declared ahead is given its base: a word first met as a local, and
// a class name met before its declaration was replaced, name what stands at
// the end.
TEST_F(Declarations, AWordNamesWhatWasDeclaredSinceItWasLastRead)
{
    struct Case {
        const char* what;
        const char* source;
        const char* type; // the type of the global "last"
    };
    const Case cases[] = {
        {"a local's name that later names a class",
         "void f()\n{\n    int Shape = 1;\n    Shape = 2;\n}\nclass Shape\n{\n    int n;\n}\n"
         "void g()\n{\n    Shape inner;\n}\nShape last;\n",
         "Shape"},
        {"a class declared ahead, then given its base",
         "class Base\n{\n    int a;\n}\nclass Shape;\nShape first;\nclass Shape extends Base\n{\n"
         "    int b;\n}\nvoid g()\n{\n    Shape inner;\n}\nShape last;\n",
         "Shape"},
        {"a local's name that later names a global",
         "void f()\n{\n    int last = 1;\n}\nvoid h()\n{\n    int last = 2;\n}\nint last;\n"
         "void g()\n{\n    last = 3;\n}\n",
         "int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        module->Cleanup();
        log.lines.clear();
        ASSERT_TRUE(Compile(c.source)) << (log.lines.empty() ? "" : log.lines[0]);
        EXPECT_TRUE(log.lines.empty());
        VarType* type = module->FindType(c.type, false);
        ASSERT_NE(type, nullptr);
        if (type->GetVType() == VT_CLASS) {
            EXPECT_EQ(static_cast<Class*>(type)->GetFlags() & CF_OPEN, 0u);
        }
        ASSERT_NE(Global("last"), nullptr);
        EXPECT_EQ(TypeKeyOf(Global("last")->GetType()), TypeKeyOf(type));
    }
}

TEST_F(Declarations, PrototypesDefaultsAndFunctionsDeclaredAhead)
{
    Load("decl_functions.c");
    Funct* time = Function("GetTime");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetFlags(), static_cast<uint>(FF_PROTO));
    EXPECT_EQ(time->GetNumParameters(), 2u);
    EXPECT_EQ(time->GetReturnVariable()->GetVType(), VT_INT);
    EXPECT_EQ(Parm(time, 0)->flags & VF_DEFAULT, 0u);
    EXPECT_EQ(Parm(time, 1)->flags & VF_DEFAULT, VF_DEFAULT);
    EXPECT_EQ(Parm(time, 1)->name, nullptr); // prototypes keep no parameter names
    EXPECT_EQ(time->GetCode(), nullptr);

    Funct* print = Function("Print");
    EXPECT_EQ(print->GetFlags(), static_cast<uint>(FF_NATIVE));
    EXPECT_TRUE(IsSameVariable(print->GetReturnVariable(), context->GetVoid()));
    EXPECT_EQ(Function("Name")->GetReturnVariable()->flags & VF_OWNED, VF_OWNED);

    Funct* sum = Function("Sum");
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->GetFlags(), static_cast<uint>(FF_BODY));
    ASSERT_EQ(sum->GetNumParameters(), 4u);
    EXPECT_STREQ(Parm(sum, 0)->GetName(), "a");
    EXPECT_EQ(Parm(sum, 0)->flags, 0u);
    EXPECT_EQ(Parm(sum, 1)->value.GetInt(), 3);
    EXPECT_STREQ(Parm(sum, 2)->value.GetString(), "x");
    EXPECT_EQ(Floats(Parm(sum, 3), 2), 1.0f);
    for (uint i = 1; i < 4; ++i)
        EXPECT_EQ(Parm(sum, i)->flags & VF_DEFAULT, VF_DEFAULT) << i;
    EXPECT_EQ(Function("Wide")->GetNumParameters(), 16u);

    // One Funct for the ahead declaration and its definition; its locals,
    // those of inner blocks too, follow its parameters.
    Funct* tick = Function("Tick");
    ASSERT_NE(tick, nullptr);
    int count = 0;
    for (Funct* f : module->GetGlobalFunctions())
        count += IsSameFunction(f, tick);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(module->GetGlobalFunctions().Count(), 6u);
    EXPECT_EQ(tick->GetNumVariables(), 3u);
    EXPECT_STREQ(tick->GetVariable(2)->GetName(), "nested");
    // A body without statements is one rts.
    ASSERT_NE(tick->GetCode(), nullptr);
    EXPECT_EQ(tick->GetCodeSize(), CODE_WORD);
    EXPECT_EQ(tick->GetCode()->Opcode(), static_cast<uint>(OP_RTS));
}

TEST_F(Declarations, ModifiersKeywordsAndOptionalSeparators)
{
    Load("decl_modifiers.c");
    const ushort guarded = VF_PROTECTED | VF_STATIC | VF_REFERENCE | VF_GLOBAL;
    EXPECT_EQ(Global("guarded")->flags, guarded);
    EXPECT_EQ(Global("count")->flags, guarded | VF_INLINE);
    EXPECT_EQ(Global("start")->value.GetInt(), 3);
    EXPECT_EQ(Global("text")->flags, VF_OWNED | VF_OUT | VF_INOUT | VF_GLOBAL);
    for (const char* name : {"typedef", "proto", "cache", "Wait"})
        EXPECT_NE(Global(name), nullptr) << name;

    Funct* hook = Function("Hook");
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->GetFlags(), static_cast<uint>(FF_BODY | FF_VOLATILE | FF_PRIVATE | FF_EVENT | FF_STATIC));
    EXPECT_EQ(Parm(hook, 0)->flags, VF_OUT);
    EXPECT_EQ(Parm(hook, 1)->flags, VF_INOUT);
    EXPECT_EQ(Parm(hook, 2)->flags, VF_REFERENCE);

    Funct* body = Function("Body");
    ASSERT_EQ(body->GetNumVariables(), 4u);
    EXPECT_EQ(body->GetVariable(0)->flags, VF_LOCAL);
    EXPECT_STREQ(body->GetVariable(1)->GetName(), "goto");
    EXPECT_EQ(body->GetVariable(3)->flags, VF_CONST);
    EXPECT_EQ(body->GetVariable(3)->value.GetInt(), 2);
    EXPECT_EQ(Global("ONE"), nullptr); // function constants are no globals
}

// Fragments compiled one after the other into one module; a fragment
// compiled inside a class declares members and methods of that class.
TEST_F(Declarations, FragmentsInsideAClass)
{
    const char first[] = "class Ship\n{\n    int hull;\n}\n";
    const char second[] = "float speed;\nvoid Sail(float knots) { }\nconst int CREW = 12;\n";
    EParser a, b;
    ASSERT_EQ(a.Parse(CStr(SOURCE), first, static_cast<int>(sizeof first - 1)), PE_OK);
    ASSERT_EQ(b.Parse(CStr(SOURCE), second, static_cast<int>(sizeof second - 1)), PE_OK);
    compiler->Begin(context, module, nullptr);
    EXPECT_TRUE(compiler->CompileFragment(&a, nullptr));
    Class* ship = ClassOf("Ship");
    ASSERT_NE(ship, nullptr);
    EXPECT_TRUE(compiler->CompileFragment(&b, ship));
    EXPECT_EQ(TypeKeyOf(context->GetThis()->GetType()), TypeKeyOf(context->GetClassType()));
    compiler->End();
    ASSERT_EQ(ship->GetNumVariables(), 3u);
    EXPECT_EQ(ship->GetVariable("speed")->flags, VF_MEMBER);
    EXPECT_TRUE(ship->GetVariable("CREW")->IsConst());
    ASSERT_NE(ship->GetMethod("Sail"), nullptr);
    EXPECT_NE(ship->GetMethod("Sail")->GetCode(), nullptr);
    EXPECT_EQ(Global("speed"), nullptr);
    EXPECT_EQ(Function("Sail"), nullptr);
    // An empty parser succeeds at once.
    EParser empty;
    compiler->Begin(context, module, nullptr);
    EXPECT_TRUE(compiler->CompileFragment(&empty, nullptr));
    compiler->End();
}

// At level 0 an override keeps parameters of its own; above 0 it shares the
// overridden method's.
TEST_F(Declarations, OverridesShareParametersAboveLevelZero)
{
    const char* text = "class A\n{\n    void F(int a, string s) { }\n}\n"
                       "class B extends A\n{\n    void F(int b, string t) { }\n}\n";
    for (int level : {0, 1, 10}) {
        SCOPED_TRACE(level);
        module->Cleanup();
        compiler->SetOptimizationLevel(level);
        ASSERT_TRUE(Compile(text)) << (log.lines.empty() ? "" : log.lines[0]);
        Funct* base = ClassOf("A")->GetMethod("F");
        Funct* derived = ClassOf("B")->GetMethod("F");
        ASSERT_TRUE(base && derived);
        ASSERT_FALSE(IsSameFunction(base, derived));
        EXPECT_EQ(IsSameVariable(Parm(derived, 0), Parm(base, 0)), level != 0);
        EXPECT_EQ(IsSameVariable(Parm(derived, 1), Parm(base, 1)), level != 0);
        EXPECT_STREQ(Parm(derived, 0)->GetName(), "b");
    }
}

// Each function's line entries count from the start of the module's static
// buffer once its code has its place.
TEST_F(Declarations, LineEntriesPointIntoTheModulesCode)
{
    ASSERT_TRUE(Compile("void A()\n{\n}\nvoid B()\n{\n\n}\n"));
    const DebugInfo* info = module->GetDebugInfo();
    ASSERT_NE(info, nullptr);
    const auto base = reinterpret_cast<const char*>(module->GetStaticBuffer()->GetData());
    struct Expect {
        const char* name;
        uint line;
    };
    for (const Expect& e : {Expect{"A", 3}, Expect{"B", 7}}) {
        Funct* f = Function(e.name);
        ASSERT_NE(f, nullptr);
        const uint offset = static_cast<uint>(reinterpret_cast<const char*>(f->GetCode()) - base);
        const char* file = nullptr;
        uint line = 0;
        ASSERT_TRUE(info->GetLineInfoByOffset(offset, &file, &line)) << e.name;
        EXPECT_STREQ(file, SOURCE);
        EXPECT_EQ(line, e.line) << e.name;
        EXPECT_EQ(info->GetExactLineByOffset(offset), static_cast<int>(f->GetFirstLine())) << e.name;
    }
    EXPECT_EQ(module->GetStats()->statements, 2u);
    EXPECT_EQ(module->GetStats()->codeSize, 2 * CODE_WORD);
}

TEST_F(Declarations, LabelsAndGotosBecomeJumps)
{
    ASSERT_TRUE(Compile("void F()\n{\n    goto done; back:\n    goto back\n    done:\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    const Stat* code = Function("F")->GetCode();
    ASSERT_NE(code, nullptr);
    const CodeWord* w = code->Words();
    // jump +2 (to the rts), jump 0 (back: is the second jump), rts.
    EXPECT_EQ(code->Opcode(), static_cast<uint>(OP_JUMP));
    EXPECT_EQ(code->Imm(), 2);
    EXPECT_EQ(reinterpret_cast<const Stat*>(w + 1)->Imm(), 0);
    EXPECT_EQ(reinterpret_cast<const Stat*>(w + 2)->Opcode(), static_cast<uint>(OP_RTS));
}

} // namespace
