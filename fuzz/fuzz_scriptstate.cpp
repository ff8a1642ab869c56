// Reads arbitrary bytes as a save of script state: instances of a compiled
// class with their members and suspended threads, through the input
// adapter. Loaded threads are resumed a few passes under an instruction
// budget: no crash, no write past a frame array, data stack or member.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"

#include "script_setup.h"

using namespace qlr;

namespace {

constexpr uint SAVE = MakeTypeCode('S', 'A', 'V', 'E');
constexpr uint INST = MakeTypeCode('I', 'N', 'S', 'T');

// The classes the seeds were saved from.
const char kScript[] = "class Walker\n{\n    int step;\n    int res;\n    float f;\n    vector v;\n    string s;\n"
                       "    int arr[10];\n    Walker other;\n    void Walk()\n    {\n        step = 1;\n"
                       "        Sleep(50);\n        step = 2;\n    }\n    int Inner(int x)\n    {\n"
                       "        Sleep(10);\n        return x * 2;\n    }\n    void Outer(local int k)\n    {\n"
                       "        local string label = \"n\";\n        local int m = k + 1;\n"
                       "        res = k * 3 + Inner(k) * 1000;\n        res = res + m * 100000;\n    }\n}\n";

void* Nothing(uint, const char*)
{
    return nullptr;
}

class Loader : public SerializeInputAdapter {
public:
    Loader(CInputStream* stream, StaticBuffer* pool, ScriptContext* context, ScriptModule* module)
        : SerializeInputAdapter(SAVE, 1, 0, stream, pool), m_pContext(context), m_pModule(module)
    {
    }
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (type == ScriptThread::THREAD_TYPE)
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
        if (type == ScriptThread::THREAD_TYPE)
            static_cast<ScriptThread*>(object)->Serialize(*this);
        else
            static_cast<Instance*>(object)->Serialize(*this);
    }
    std::vector<Instance*> instances;

private:
    ScriptContext* m_pContext;
    ScriptModule* m_pModule;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool registered = SerializeFactory::Register("Walker", &Nothing);
    (void)registered;
    LogSeamSink previous = SetLogSeamSink(&fuzz_setup::DropLog, nullptr);
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, 0);
    StaticBuffer* readPool = CreateStaticBuffer(1 << 16, 0);
    auto* context = new ScriptContext(pool);
    fuzz_setup::QuietVM quiet;
    ScriptModule* module =
        fuzz_setup::CompileScript(context, &quiet, "state.c", kScript, static_cast<int>(sizeof kScript - 1));

    ScriptContext::m_pDeserializeModule = module;
    ScriptThread::m_iDeserializeID = 1;
    {
        CBufferInputStream stream(data, static_cast<int>(size));
        Loader in(&stream, readPool, context, module);
        if (in.IsValid()) {
            in.CreateAllObjects();
            in.RestoreAllObjects();
            for (int pass = 0; pass < 3; ++pass) {
                context->SetInstructionBudget(20000);
                context->ProcessThreads(20.0f, 1);
            }
            context->ClearInstructionBudget();
        }
        for (Instance* instance : in.instances) {
            while (ScriptThread* t = instance->GetThreads())
                t->Kill();
        }
        context->FlushThreads();
        for (Instance* instance : in.instances)
            instance->Delete();
    }
    ScriptContext::m_pDeserializeModule = nullptr;
    ScriptThread::m_iDeserializeID = 0;
    context->CleanupThreads();
    delete context;
    delete pool;
    delete readPool;
    SetLogSeamSink(previous, nullptr);
    return 0;
}
