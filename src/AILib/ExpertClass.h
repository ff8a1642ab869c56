// The class object of "ExpertBase" and "Expert" and of every script class
// derived from them: its instances are built as an ExpertBase (hooks that do
// nothing) or as an Expert (hooks that call the script), after the class it
// was derived from.
#pragma once

#include "AILib/AIScriptClass.h"

class ExpertClass : public AIScriptClass {
public:
    // scripted: the instances are Expert.
    ExpertClass(qlr::ScriptModule* module, const char* name, qlr::Class* super, bool scripted);

    bool IsScripted() const { return m_scripted; }

    void Initialize(qlr::Instance* instance, const void* arg) const override;
    // Null when the allocation fails.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;

private:
    bool m_scripted;
};
