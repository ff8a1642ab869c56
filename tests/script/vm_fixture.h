// Set-up of the interpreter tests: a module under the test context, value
// Variables made as the compiler makes them, and functions assembled into
// the module and run from native code.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "script_fixture.h"
#include "support/script_assembler.h"

namespace qlr_test {

// A context that records the threads handed to StoreThread.
class ThreadContext : public TestContext {
public:
    using ScriptContext::PopCall;
    using ScriptContext::PushCall;
    using TestContext::TestContext;

    void StoreThread(Instance* owner, ScriptThread* thread) override { stored.push_back({owner, thread}); }
    struct Stored {
        Instance* owner;
        ScriptThread* thread;
    };
    std::vector<Stored> stored;
};

class VMTest : public ScriptTest {
protected:
    using A = ScriptAssembler;

    void SetUp() override
    {
        pool = CreateStaticBuffer(POOL_SIZE, 0);
        ASSERT_NE(pool, nullptr);
        threads = new ThreadContext(pool);
        context = threads;
        ASSERT_TRUE(context->IsInitialized());
        context->SetVMErrorHandler(&errors);
        module = context->CreateModule("game", nullptr, 1 << 18);
        ASSERT_NE(module, nullptr);
    }

    VarType* IntT() const { return context->GetIntType(); }
    VarType* FloatT() const { return context->GetFloatType(); }
    VarType* VecT() const { return context->GetVectorType(); }
    VarType* StrT() const { return context->GetStringType(); }

    // Values with their own storage, in no table.
    Variable* Int(int value, ushort flags = 0)
    {
        Variable* v = module->AllocVariable(IntT(), 1, true, flags);
        v->value.SetInt(value);
        return v;
    }
    Variable* Float(float value)
    {
        Variable* v = module->AllocVariable(FloatT(), 1, true, 0);
        v->value.SetFloat(value);
        return v;
    }
    Variable* Vec(float x, float y, float z)
    {
        Variable* v = module->AllocVariable(VecT(), 0, true, 0);
        auto* f = static_cast<float*>(v->value.p);
        f[0] = x;
        f[1] = y;
        f[2] = z;
        return v;
    }
    // A string holding a module literal (static), or an allocated copy.
    Variable* Str(const char* text, bool allocated = false)
    {
        Variable* v = module->AllocVariable(StrT(), 1, true, 0);
        v->value.SetPtr(allocated ? Text(text) : module->AddString(text));
        owned.push_back(v);
        return v;
    }
    // An array of count elements (vectors: count vectors).
    Variable* Array(VarType* type, int count)
    {
        Variable* v = module->AllocVariable(type, count, true, VF_INLINE);
        if (type->GetVType() == VT_STRING)
            owned.push_back(v);
        return v;
    }
    float* Floats(Variable* v) const { return static_cast<float*>(v->value.p); }
    int* Ints(Variable* v) const { return static_cast<int*>(v->value.p); }

    // A global function of the module whose body the lambda assembles; its
    // 1-based index comes back in index.
    Funct* Function(const char* name, const std::function<void(A&)>& body, const std::vector<VarType*>& params = {},
                    VarType* result = nullptr, int* index = nullptr)
    {
        int at = 0;
        Funct* f = AddScriptFunction(module, name, params, result, FF_BODY, &at);
        A assembler(module);
        body(assembler);
        EXPECT_NE(assembler.Place(f), nullptr);
        if (index)
            *index = at;
        return f;
    }
    // Assembles a function and runs it from native code; true when its
    // thread finished.
    bool Run(const std::function<void(A&)>& body)
    {
        int index = 0;
        Function(("run" + std::to_string(++runs)).c_str(), body, {}, nullptr, &index);
        return module->TCall(index, nullptr);
    }
    // The first line of the last error report.
    std::string LastError() const
    {
        if (errors.reports.empty())
            return "";
        const std::string& r = errors.reports.back();
        return r.substr(0, r.find('\n'));
    }
    // A method of the class whose body the lambda assembles (appended, or
    // stored over method slot when given); its 1-based index.
    int Method(Class* cls, const char* name, const std::function<void(A&)>& body, int slot = -1,
               const std::vector<VarType*>& params = {})
    {
        Funct* f = MakeScriptFunction(cls->GetModule(), name, params, nullptr, FF_BODY);
        A assembler(cls->GetModule());
        body(assembler);
        EXPECT_NE(assembler.Place(f), nullptr);
        if (slot >= 0) {
            cls->SetMethod(static_cast<uint>(slot), f);
            return slot + 1;
        }
        EXPECT_TRUE(cls->AddMethod(f));
        return static_cast<int>(cls->GetNumMethods());
    }

    void TearDown() override
    {
        // Strings of Variables in no table go back before the context.
        for (Variable* v : owned)
            v->Cleanup();
        for (uint k = 0; k < ScriptContext::REG_KINDS; ++k) {
            for (int r = 0; r < ScriptContext::NUM_REGISTERS; ++r)
                context->GetRegister(static_cast<ScriptContext::RegisterKind>(k), r)->Cleanup();
        }
        ScriptTest::TearDown();
    }

    ThreadContext* threads = nullptr;
    ScriptModule* module = nullptr;
    std::vector<Variable*> owned;
    int runs = 0;
};

} // namespace qlr_test
