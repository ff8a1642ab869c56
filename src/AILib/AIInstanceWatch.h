// How the script debugger shows an AI object's instance: by the name of
// the instance's script class, and its native record's identity and
// operation words as "id:%d op1:%d op2:%d pri:%d" (the record's second to
// fifth 32-bit words). The text stays valid until the next call. One is
// made at start-up and lives for the run.
#pragma once

#include "script/qlr_watchpointer.h"

class AIInstanceWatch : public qlr::WatchPointer {
public:
    static constexpr unsigned kTextSize = 256;

    // The object is a script Instance; "" without one or without a class.
    const char* GetTypeName(const void* object) override;
    // The address is the instance's native record; "" for none.
    const char* GetValue(const void* address) override;

private:
    char m_text[kTextSize] = {};
};
