// One typed parameter of a traced call, kept by value (a Vector3 by address).
#pragma once
#include "script/qlr_watchhandler.h"

namespace qlr {

// One typed parameter of a traced call.
class QLR_API WatchParm : public WatchHandler {
public:
    enum Kind { WP_BOOL, WP_INT, WP_FLOAT, WP_DOUBLE, WP_SHORT, WP_UINT, WP_USHORT, WP_VECTOR3 };

    explicit WatchParm(bool v);
    explicit WatchParm(int v);
    explicit WatchParm(float v);
    explicit WatchParm(double v);
    explicit WatchParm(short v);
    explicit WatchParm(unsigned int v);
    explicit WatchParm(unsigned short v);
    // A Vector3: three floats, kept by address.
    explicit WatchParm(const float* v);

    const char* GetTypeName(const void* object = nullptr) override;
    // The value as text; valid until the next call.
    const char* GetValue(const void* address = nullptr) override;
    int GetKind() const { return m_iKind; }

private:
    int m_iKind;
    union {
        bool b;
        int i;
        float f;
        double d;
        short s;
        unsigned int u;
        unsigned short us;
        const float* v;
    } m_Value;
};

} // namespace qlr
