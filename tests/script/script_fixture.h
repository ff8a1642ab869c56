// Shared set-up of the script tests: a context over its own pool, an error
// handler that records and returns, a log capture, and helpers that build
// what the compiler would (functions, classes, members).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "support/log_capture.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcontext.h"

namespace qlr_test {

using namespace qlr;

// Records run-time error reports and gives control back.
struct RecordingHandler : VMErrorHandler {
    int Report(const char* text) override
    {
        reports.emplace_back(text);
        return 0;
    }
    std::vector<std::string> reports;
};

// A context whose FreeMem can keep blocks instead of freeing them, so a test
// can look at memory the context gave back; kept blocks are freed at the end.
class TestContext : public ScriptContext {
public:
    explicit TestContext(StaticBuffer* buffer) : ScriptContext(buffer) {}
    ~TestContext() override
    {
        keep = false;
        ReleaseKept();
    }

    // Refuses blocks of more than refuseAbove bytes when it is not 0.
    void* AllocMem(uint size, const void* source, const char* file, int line) override
    {
        if (refuseAbove && size > refuseAbove)
            return nullptr;
        return ScriptContext::AllocMem(size, source, file, line);
    }
    void FreeMem(void* block) override
    {
        if (block)
            freed.push_back(block);
        if (keep && block)
            kept.insert(block);
        else
            ScriptContext::FreeMem(block);
    }
    void ReleaseKept()
    {
        for (void* block : kept)
            ScriptContext::FreeMem(block);
        kept.clear();
    }

    using ScriptContext::Run;
    // Joined texts longer than this (terminator included) are refused.
    void SetStringLimit(uint64 bytes) { m_iStringLimit = bytes; }

    // Names one handle, as the engine names its visual objects.
    const char* GetHandleName(uint, const void* handle) override
    {
        return handle == namedHandle ? "crate" : nullptr;
    }

    const void* namedHandle = nullptr;
    uint refuseAbove = 0;
    bool keep = false;
    std::vector<void*> freed;
    std::set<void*> kept;
};

class ScriptTest : public ::testing::Test {
protected:
    static constexpr uint POOL_SIZE = 1 << 20;

    void SetUp() override
    {
        pool = CreateStaticBuffer(POOL_SIZE, 0);
        ASSERT_NE(pool, nullptr);
        context = new TestContext(pool);
        ASSERT_TRUE(context->IsInitialized());
        context->SetVMErrorHandler(&errors);
    }
    void TearDown() override
    {
        delete context;
        delete pool;
    }

    // A function of the module with parameters of the given types (count 1
    // each, vectors single), a return variable of the given type (or none)
    // and the given flags, registered as a global function.
    Funct* MakeFunction(ScriptModule* module, const char* name, std::vector<VarType*> params, VarType* result,
                        uint flags = FF_PROTO | FF_CALLED)
    {
        Funct* f = new Funct(flags, module->AddString(name));
        f->SetModule(module);
        for (VarType* type : params)
            f->AddVariable(module->AllocVariable(type, type->GetVType() == VT_VECTOR ? 0 : 1, true, 0));
        f->SetNumParameters(static_cast<uint>(params.size()));
        if (result)
            f->SetReturnVariable(module->AllocVariable(result, result->GetVType() == VT_VECTOR ? 0 : 1, true, 0));
        return f;
    }
    // An allocated script string holding text, of at least capacity bytes.
    char* Text(const char* text, uint capacity = 0)
    {
        const uint length = static_cast<uint>(std::strlen(text)) + 1;
        char* block = context->AllocString(length > capacity ? length : capacity, nullptr);
        if (block)
            std::memcpy(block, text, length);
        return block;
    }
    // MakeFunction, registered as a global function of the module.
    Funct* AddFunction(ScriptModule* module, const char* name, std::vector<VarType*> params, VarType* result,
                       uint flags = FF_PROTO | FF_CALLED)
    {
        Funct* f = MakeFunction(module, name, std::move(params), result, flags);
        EXPECT_GE(module->AddFunction(f), 0);
        return f;
    }
    // An array parameter (inline storage) of count elements.
    Variable* ArrayParam(ScriptModule* module, VarType* type, int count)
    {
        return module->AllocVariable(type, count, true, VF_INLINE);
    }
    // A member of a class, as the compiler declares it.
    Variable* AddMember(ScriptModule* module, Class* cls, const char* name, const char* type, int count = 1)
    {
        Variable* member = module->CreateClassVariable(name, type, count);
        EXPECT_NE(member, nullptr);
        EXPECT_TRUE(cls->AddVariable(member));
        return member;
    }
    // A method of a class (appended under its name).
    Funct* AddMethod(ScriptModule* module, Class* cls, const char* name, uint flags = FF_PROTO | FF_CALLED)
    {
        Funct* f = MakeFunction(module, name, {}, nullptr, flags);
        EXPECT_TRUE(cls->AddMethod(f));
        return f;
    }
    // A script class of the module, derived from super when given.
    Class* AddClass(ScriptModule* module, const char* name, Class* super = nullptr)
    {
        if (!super)
            return static_cast<Class*>(module->AddType(name, VT_CLASS, 0));
        Class* cls = super->NewInheritedClass(module, name);
        EXPECT_TRUE(module->AddClass(cls, 0));
        return cls;
    }

    StaticBuffer* pool = nullptr;
    TestContext* context = nullptr;
    RecordingHandler errors;
};

} // namespace qlr_test
