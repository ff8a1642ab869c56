// Stand-ins for the modules the engine drives before the real ones are
// written: a script context and a widget manager with its console. Each
// records what it is asked, in order, as a text of names separated by ';',
// so a run without a window can be checked. The real modules replace them.
#pragma once
#include "common/qlr_strings.h"
#include "core/qlr_services.h"

namespace qlr {

// The calls a stand-in received.
class QLR_API CallRecord {
public:
    void Record(const char* call)
    {
        m_Calls += call;
        m_Calls += ";";
    }
    const char* GetCalls() const { return m_Calls.cstr(); }
    void ClearCalls() { m_Calls.Empty(); }

private:
    BaseString<CStrTraits> m_Calls;
};

// Stand-in script context: publishes nothing, records its frames.
class QLR_API StandInScriptContext : public ScriptContextService, public CallRecord {
public:
    explicit StandInScriptContext(StaticBuffer* pool) : m_pPool(pool) {}
    void Frame(void* world) override;
    bool GetCallStack(char* buffer, uint size) override;

    StaticBuffer* m_pPool;
    double m_dLastTimeSlice = 0.0;      // the slice the last frame published
    const char* m_pCallStack = nullptr; // what GetCallStack answers, when set
};

class QLR_API StandInConsoleWidget : public ConsoleWidgetService, public CallRecord {
public:
    bool LoadImageFile(int index, const char* image, bool flag) override;
    void AddString(const char* line) override;
    BaseString<CStrTraits> m_LastLine;
    uint m_iLines = 0;
};

class QLR_API StandInWidgetManager : public WidgetManagerService, public CallRecord {
public:
    StandInWidgetManager();
    ~StandInWidgetManager() override;
    void UpdateWidgets(uint width, uint height) override;
    RenderFont* LoadDefaultFont(const char* name) override;
    WidgetService* CreateWidget(uint type, WidgetService* parent, const WidgetRect& rect, uint flags, uint colour,
                                int sort) override;
    void RenderWidgets() override { Record("RenderWidgets"); }

    StandInConsoleWidget* m_pConsole = nullptr;
    WidgetRect m_ConsoleRect = {};
    uint m_iConsoleFlags = 0;
    uint m_iConsoleColour = 0;
    int m_iConsoleSort = 0;
};

} // namespace qlr
