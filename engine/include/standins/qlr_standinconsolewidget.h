// Stand-in: the console widget the engine object makes through the widget
// manager; it records the images it is given and keeps its last line.
#pragma once

#include "common/qlr_strings.h"
#include "core/qlr_services.h"
#include "standins/qlr_callrecord.h"

namespace qlr {

class QLR_API StandInConsoleWidget : public ConsoleWidgetService, public CallRecord {
public:
    bool LoadImageFile(int index, const char* image, bool flag) override;
    void AddString(const char* line) override;
    BaseString<CStrTraits> m_LastLine;
    uint m_iLines = 0;
};

} // namespace qlr
