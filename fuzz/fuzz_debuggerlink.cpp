// Arbitrary bytes as what the debugger sends: written into one end of a
// socket pair whose other end the script context's debugger link holds,
// then break sessions run (directly, and from the interpreter at a marker
// and while stepping) until the bytes are used up and the link reads the
// end. No crash, no write past the frame, watch or payload buffers.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "script/qlr_scriptcontext.h"

#include "script_setup.h"

using namespace qlr;

namespace {

const char kScript[] = "class Ship\n{\n    int hull;\n    Ship next;\n    void Go(int p)\n    {\n        int q;\n"
                       "        string s;\n        s = \"harbour\";\n        q = p + 1;\n        debug;\n"
                       "        q = q + 1;\n        hull = q;\n    }\n}\nint a;\nvoid main()\n{\n    a = 1;\n"
                       "    debug;\n    a = 2;\n    a = 3;\n}\n";

class FuzzContext : public ScriptContext {
public:
    using ScriptContext::ScriptContext;
    using ScriptContext::StartDebugger;
};

// Reads and drops what the engine sends until it closes its end. It runs
// beside the engine, so how many reads it takes varies with the timing:
// its code counts no coverage, which would change from run to run.
__attribute__((noinline, no_sanitize("coverage"))) void Drain(int fd)
{
    char buffer[4096];
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogSeamSink previous = SetLogSeamSink(&fuzz_setup::DropLog, nullptr);
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, 0);
    auto* context = new FuzzContext(pool);
    fuzz_setup::QuietVM quiet;
    ScriptModule* module =
        fuzz_setup::CompileScript(context, &quiet, "link.c", kScript, static_cast<int>(sizeof kScript - 1));

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    // The whole input waits in the engine's receive buffer; then the end.
    int room = 1 << 20;
    setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = send(ends[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            std::abort();
        sent += static_cast<size_t>(n);
    }
    shutdown(ends[1], SHUT_WR);
    std::thread drain(Drain, ends[1]);
    context->AttachDebugger(ends[0]);

    for (int session = 0; session < 4 && context->IsDebuggerConnected(); ++session)
        context->StartDebugger(module->GetFunction("main"), nullptr, static_cast<uint>(session));
    context->SetInstructionBudget(5000);
    module->CallFunction("main");
    if (Instance* ship = module->New("Ship", true, nullptr)) {
        context->SetInstructionBudget(5000);
        ship->CallMethod("Go", 7);
        ship->Delete();
    }
    context->ClearInstructionBudget();
    ScriptContext::m_DebugMode = DM_NONE;
    ScriptContext::m_pDebugThread = nullptr;
    context->RemoveDebugger();
    drain.join();
    close(ends[1]);
    delete context;
    delete pool;
    SetLogSeamSink(previous, nullptr);
    return 0;
}
