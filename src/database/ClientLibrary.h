// The Firebird client library, loaded at run time through the system loader
// by its soname only (never by a path, so never from the working folder),
// once per process; and the entry points of its C interface that the client
// calls.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>

namespace tidedb {

constexpr const char* kClientLibrarySoname = "libfbclient.so.2";

// One entry of isc_start_multiple's vector: a database and its transaction
// parameters. The length takes a whole pointer-sized slot, so the entry
// reads the same whether the library takes the length as 32 or as 64 bits.
struct TransactionBlock {
    isc_db_handle* Database;
    intptr_t ParameterLength;
    const char* Parameters;
};

struct ClientApi {
    ISC_STATUS (*AttachDatabase)(ISC_STATUS*, short, const ISC_SCHAR*, isc_db_handle*, short, const ISC_SCHAR*);
    ISC_STATUS (*DetachDatabase)(ISC_STATUS*, isc_db_handle*);
    ISC_STATUS (*StartMultiple)(ISC_STATUS*, isc_tr_handle*, short, void*);
    ISC_STATUS (*RollbackTransaction)(ISC_STATUS*, isc_tr_handle*);
    ISC_STATUS (*AllocateStatement)(ISC_STATUS*, isc_db_handle*, isc_stmt_handle*);
    ISC_STATUS (*Prepare)
    (ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const ISC_SCHAR*, unsigned short, XSQLDA*);
    ISC_STATUS (*Describe)(ISC_STATUS*, isc_stmt_handle*, unsigned short, XSQLDA*);
    ISC_STATUS (*StatementInfo)(ISC_STATUS*, isc_stmt_handle*, short, const ISC_SCHAR*, short, ISC_SCHAR*);
    ISC_STATUS (*Execute)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*);
    ISC_STATUS (*Fetch)(ISC_STATUS*, isc_stmt_handle*, unsigned short, const XSQLDA*);
    ISC_STATUS (*FreeStatement)(ISC_STATUS*, isc_stmt_handle*, unsigned short);
    ISC_LONG (*Interpret)(ISC_SCHAR*, unsigned int, const ISC_STATUS**);
    ISC_LONG (*SqlCode)(const ISC_STATUS*);
    int (*Shutdown)(unsigned int, const int);
};

class ClientLibrary {
public:
    // Loads the library named by `soname` and resolves every entry point;
    // Loaded() tells whether that worked and Error() why not. A loaded
    // library stays in the process: the engine it may start keeps threads
    // and exit handlers in it.
    explicit ClientLibrary(const char* soname);
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;

    bool Loaded() const { return m_Loaded; }
    const std::string& Error() const { return m_Error; }
    const ClientApi& Api() const { return m_Api; }

    // The process-wide client library (kClientLibrarySoname), loaded on the
    // first call; raises Exception when it cannot be loaded, on this and on
    // every later call.
    static const ClientApi& Get();

    // At the end of the process's database use: the client library closes
    // what is still open and stops its own threads, waiting for them at
    // most kShutdownMilliseconds, so that none is still ending while the
    // process exits. Nothing when the library was never loaded; no database
    // call may follow. Returns false when the library reported a failure.
    // In a build with the leak checker, the process's leak check runs here.
    static bool ShutDown();
    static constexpr unsigned int kShutdownMilliseconds = 10000;

private:
    ClientApi m_Api{};
    bool m_Loaded = false;
    std::string m_Error;
};

// The engine's text for a failed call's status vector, its lines joined by
// "; ".
std::string InterpretStatus(const ClientApi& api, const ISC_STATUS* status);

// Raises SQLException for a failed call; `context` (when not empty) leads
// the engine's text, naming what the call was about.
[[noreturn]] void RaiseStatus(const ClientApi& api, const ISC_STATUS* status, const char* origin,
                              const std::string& message, const std::string& context = std::string());

} // namespace tidedb
