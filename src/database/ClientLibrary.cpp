#include "database/ClientLibrary.h"

#include <dlfcn.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define QLR_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QLR_LEAK_CHECKER 1
#endif
#endif
#if QLR_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

#include "database/Exceptions.h"

namespace tidedb {

namespace {

template <class F> bool Resolve(void* library, const char* name, F& entry, std::string& error)
{
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        error = std::string("the entry point ") + name + " is missing";
        return false;
    }
    entry = reinterpret_cast<F>(symbol);
    return true;
}

} // namespace

ClientLibrary::ClientLibrary(const char* soname)
{
    // A name without a '/' is looked up by the system loader in its own
    // search path only.
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        m_Error = std::string("the database client library ") + soname + " cannot be loaded" +
                  (reason ? std::string(": ") + reason : std::string());
        return;
    }
    std::string missing;
    bool resolved = Resolve(library, "isc_attach_database", m_Api.AttachDatabase, missing) &&
                    Resolve(library, "isc_detach_database", m_Api.DetachDatabase, missing) &&
                    Resolve(library, "isc_start_multiple", m_Api.StartMultiple, missing) &&
                    Resolve(library, "isc_rollback_transaction", m_Api.RollbackTransaction, missing) &&
                    Resolve(library, "isc_dsql_allocate_statement", m_Api.AllocateStatement, missing) &&
                    Resolve(library, "isc_dsql_prepare", m_Api.Prepare, missing) &&
                    Resolve(library, "isc_dsql_describe", m_Api.Describe, missing) &&
                    Resolve(library, "isc_dsql_sql_info", m_Api.StatementInfo, missing) &&
                    Resolve(library, "isc_dsql_execute", m_Api.Execute, missing) &&
                    Resolve(library, "isc_dsql_fetch", m_Api.Fetch, missing) &&
                    Resolve(library, "isc_dsql_free_statement", m_Api.FreeStatement, missing) &&
                    Resolve(library, "fb_interpret", m_Api.Interpret, missing) &&
                    Resolve(library, "isc_sqlcode", m_Api.SqlCode, missing) &&
                    Resolve(library, "fb_shutdown", m_Api.Shutdown, missing);
    if (!resolved) {
        m_Error = std::string("the database client library ") + soname + " cannot be used: " + missing;
        m_Api = ClientApi{};
        ::dlclose(library);
        return;
    }
    m_Loaded = true;
}

namespace {

std::atomic<const ClientApi*> g_LoadedApi{nullptr};

} // namespace

const ClientApi& ClientLibrary::Get()
{
    // Loaded once; a failure is final for the process.
    static const ClientLibrary library(kClientLibrarySoname);
    if (!library.Loaded())
        throw Exception("DatabaseFactory", library.Error());
    g_LoadedApi.store(&library.Api(), std::memory_order_release);
    return library.Api();
}

bool ClientLibrary::ShutDown()
{
    const ClientApi* api = g_LoadedApi.exchange(nullptr, std::memory_order_acq_rel);
    if (!api)
        return true;
    bool done = api->Shutdown(kShutdownMilliseconds, fb_shutrsn_app_stopped) == 0;
#if QLR_LEAK_CHECKER
    // The client library's last thread ends only among the process's exit
    // handlers, where the leak checker's own check runs too, and a check
    // that meets a thread half ended can fail. Checked here instead, while
    // that thread waits idle; the check at exit then does nothing.
    __lsan_do_leak_check();
#endif
    return done;
}

std::string InterpretStatus(const ClientApi& api, const ISC_STATUS* status)
{
    std::string text;
    char line[1024];
    const ISC_STATUS* next = status;
    // fb_interpret moves `next` on; a status holds only a few lines, the
    // bound keeps a malformed one from looping.
    for (int lines = 0; lines < 32; ++lines) {
        ISC_LONG length = api.Interpret(line, sizeof line, &next);
        if (length <= 0)
            break;
        if (!text.empty())
            text += "; ";
        line[sizeof line - 1] = '\0';
        text += line;
    }
    return text;
}

void RaiseStatus(const ClientApi& api, const ISC_STATUS* status, const char* origin, const std::string& message,
                 const std::string& context)
{
    std::string engineMessage = InterpretStatus(api, status);
    if (!context.empty())
        engineMessage = engineMessage.empty() ? context : context + ": " + engineMessage;
    throw SQLException(origin, message, engineMessage, static_cast<int>(api.SqlCode(status)),
                       static_cast<long>(status[1]));
}

} // namespace tidedb
