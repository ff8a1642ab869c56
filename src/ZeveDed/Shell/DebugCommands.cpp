#include "ZeveDed/Shell/DebugCommands.h"

#include <cctype>

#include "ZeveDed/Shell/DebugDump.h"
#include "core/qlr_services.h"
#include "core/qlr_typeids.h"
#include "shell/qlr_engine.h"

DebugCommands::DebugCommands(DebugDumpSource& source, qlr::Engine* engine)
    : m_dump(new DebugDump(source)), m_records{{"dump_discovery", "discovery"}}, m_engine(engine)
{
    if (m_engine)
        m_engine->AddEventHandler(this);
}

DebugCommands::~DebugCommands()
{
    // Only while the engine it joined is still the running one.
    if (m_engine && qlr::GetEngine() == m_engine)
        m_engine->RemoveEventHandler(this);
    delete m_dump;
    m_dump = nullptr;
    ReleaseRecords();
}

void DebugCommands::ReleaseRecords()
{
    // The records go first to last, then the storage that held them.
    m_records.clear();
    std::vector<Record>().swap(m_records);
}

int DebugCommands::HandleEvent(const qlr::Event& event)
{
    if (event.GetTypeID() != qlr::TYPEID_CONSOLEEVENT)
        return 0;
    return HandleLine(static_cast<const qlr::ConsoleEvent&>(event).m_pText);
}

int DebugCommands::HandleLine(const char* text)
{
    if (!text || !m_dump)
        return 0;
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    const char* end = text;
    while (*end && !std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    const std::string word(text, end);
    for (const Record& record : m_records)
        if (record.command == word)
            return m_dump->Run(record.dump.c_str()) ? 1 : 0;
    return 0;
}
