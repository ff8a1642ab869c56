// Crash signals: the faults of the process (a bad memory access, a bad
// instruction, an arithmetic fault, a trap, an abort) and C++ exceptions that
// nothing catches, each handed to one reporter as a FaultRecord; and the
// pieces a crash report is made of: stack walks, symbol names and the dump
// file that stands in for a minidump.
//
// How a fault is reported. A signal handler may do only async-signal-safe
// work, and a crash report needs much that is not (allocation, files, the
// demangler, formatted output, the engine's locks and events). So the work
// is split in two:
//
// - InstallCrashHandler sets aside, while the process is sound, everything
//   the handler needs: the fault record's storage, two pipes, an alternate
//   signal stack for the installing thread (so that a stack overflow still
//   reaches the handler), and a reporter thread that waits on the first
//   pipe.
// - The signal handler copies the signal's information and the registers
//   into the preallocated record, wakes the reporter thread with write(2) on
//   the first pipe and waits with poll(2) and read(2) for its answer on the
//   second. Then it puts the signal's default action back and raises the
//   signal again, so the process ends as the fault alone would have ended
//   it. Nothing else runs inside the handler.
// - The reporter thread, outside any handler, calls the reporter with the
//   record. The faulting thread waits in the handler meanwhile, so its stack
//   stays as the fault left it: WalkStack reads it from the recorded code
//   and frame addresses, with every read checked.
//
// The handler stands aside (the default action at once) for a fault of the
// reporter thread itself, for a fault of a thread whose report is being made,
// and in a child forked after the installation (it has no reporter thread).
// A fault of another thread while a report is being made waits for that
// report to end the process. The handler waits at most CRASH_REPORT_WAIT_MS
// for the reporter: a reporter blocked on a lock that the faulting thread
// holds (a fault inside the allocator, say) still lets the process end, then
// without its report.
//
// An uncaught C++ exception needs no signal handler: the terminate handler
// runs in normal context and calls the reporter on its own thread (with
// FAULT_UNCAUGHT_EXCEPTION and no registers) before the process aborts.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// What a fault was, in the terms of the exception codes the engine names.
enum FaultKind : int {
    FAULT_OTHER = 0, // described by its signal number
    FAULT_ACCESS_VIOLATION,
    FAULT_STACK_OVERFLOW,
    FAULT_DATATYPE_MISALIGNMENT,
    FAULT_IN_PAGE_ERROR,
    FAULT_BREAKPOINT,
    FAULT_SINGLE_STEP,
    FAULT_ILLEGAL_INSTRUCTION,
    FAULT_PRIVILEGED_INSTRUCTION,
    FAULT_INT_DIVIDE_BY_ZERO,
    FAULT_INT_OVERFLOW,
    FAULT_FLT_DIVIDE_BY_ZERO,
    FAULT_FLT_OVERFLOW,
    FAULT_FLT_UNDERFLOW,
    FAULT_FLT_INEXACT_RESULT,
    FAULT_FLT_INVALID_OPERATION,
    FAULT_ARRAY_BOUNDS_EXCEEDED,
    FAULT_UNCAUGHT_EXCEPTION,
};

constexpr int FAULT_MAX_REGISTERS = 32;
// How long the signal handler waits for the reporter.
constexpr int CRASH_REPORT_WAIT_MS = 30000;

// One fault as captured. Addresses are 0 where they are not known.
struct FaultRecord {
    FaultKind kind = FAULT_OTHER;
    int signal = 0;        // the signal number (SIGABRT for an uncaught exception)
    int code = 0;          // the signal's code
    uintptr_t address = 0; // the address the fault accessed
    uintptr_t pc = 0;      // the code address of the fault
    uintptr_t frame = 0;   // the frame pointer at the fault
    uintptr_t stack = 0;   // the stack pointer at the fault
    bool write = false;    // an access violation by a write
    int pid = 0;           // the process and thread of the fault
    long thread = 0;
    int numRegisters = 0; // the general registers at the fault, in the system's order
    uint64_t registers[FAULT_MAX_REGISTERS] = {};
};

// Fills the record from a signal's siginfo_t and ucontext_t (either may be
// null), naming the calling process and thread as the faulting ones. Touches
// nothing else, so the signal handler uses it too.
void ReadFault(int signal, const void* info, const void* context, FaultRecord* record);

// Called once per fault, outside any signal handler: on the reporter thread
// for a signal, on the throwing thread for an uncaught exception.
using FaultReporter = void (*)(const FaultRecord& fault, void* user);

// Installs the handler for the fault signals and for uncaught C++
// exceptions, with the reporter (a later call installs them again and
// replaces the reporter). False, with nothing installed, when the reporter
// thread or its pipes cannot be made.
bool InstallCrashHandler(FaultReporter reporter, void* user);

// The return addresses of the calling thread's stack, innermost first,
// starting at the caller of CaptureStack; answers how many were stored (at
// most max, and at most 1,024).
int CaptureStack(void** frames, int max);
// Walks a stack by its frame pointers: frames[0] is the code address, then
// the return address of each frame, starting at the frame address. Meant for
// a thread that is stopped (or the caller's own stack); every read is
// checked, so a broken chain ends the walk instead of faulting. Answers how
// many were stored (at most max).
int WalkStack(uintptr_t code, uintptr_t frame, void** frames, int max);

// 0 once the program's symbol tables can be read, else the system error
// code; found out on the first call and remembered.
int InitSymbols();
// The demangled name of the symbol that covers a code address, cut to the
// buffer: 0, or the error code (ENOENT) when no symbol covers it.
int GetSymbolName(const void* address, char* name, size_t size);

// Writes the dump file, in place of a minidump: "QLRDUMP 1", the fault
// record, the registers, the walked stack with its symbols and the process's
// memory map. The stack is walked from the record's code and frame
// addresses, or the calling thread's own when the record has none. False
// when the file cannot be made.
bool WriteDumpFile(const char* path, const FaultRecord& fault);

} // namespace plat
