#include "script/qlr_watchparm.h"

#include <cstdio>

namespace qlr {

WatchParm::WatchParm(bool v) : m_iKind(WP_BOOL)
{
    m_Value.b = v;
}
WatchParm::WatchParm(int v) : m_iKind(WP_INT)
{
    m_Value.i = v;
}
WatchParm::WatchParm(float v) : m_iKind(WP_FLOAT)
{
    m_Value.f = v;
}
WatchParm::WatchParm(double v) : m_iKind(WP_DOUBLE)
{
    m_Value.d = v;
}
WatchParm::WatchParm(short v) : m_iKind(WP_SHORT)
{
    m_Value.s = v;
}
WatchParm::WatchParm(unsigned int v) : m_iKind(WP_UINT)
{
    m_Value.u = v;
}
WatchParm::WatchParm(unsigned short v) : m_iKind(WP_USHORT)
{
    m_Value.us = v;
}
WatchParm::WatchParm(const float* v) : m_iKind(WP_VECTOR3)
{
    m_Value.v = v;
}

const char* WatchParm::GetTypeName(const void*)
{
    static const char* const names[] = {"bool",  "int",          "float",          "double",
                                        "short", "unsigned int", "unsigned short", "Vector3"};
    return m_iKind >= WP_BOOL && m_iKind <= WP_VECTOR3 ? names[m_iKind] : "";
}

const char* WatchParm::GetValue(const void*)
{
    static char text[128];
    text[0] = 0;
    switch (m_iKind) {
    case WP_BOOL:
        std::snprintf(text, sizeof text, "%s", m_Value.b ? "true" : "false");
        break;
    case WP_INT:
        std::snprintf(text, sizeof text, "%d", m_Value.i);
        break;
    case WP_FLOAT:
        std::snprintf(text, sizeof text, "%f", static_cast<double>(m_Value.f));
        break;
    case WP_DOUBLE:
        std::snprintf(text, sizeof text, "%lf", m_Value.d);
        break;
    case WP_SHORT:
        std::snprintf(text, sizeof text, "%d", m_Value.s);
        break;
    case WP_UINT:
        std::snprintf(text, sizeof text, "%d", static_cast<int>(m_Value.u));
        break;
    case WP_USHORT:
        std::snprintf(text, sizeof text, "%d", m_Value.us);
        break;
    case WP_VECTOR3:
        if (m_Value.v)
            std::snprintf(text, sizeof text, "%f %f %f", static_cast<double>(m_Value.v[0]),
                          static_cast<double>(m_Value.v[1]), static_cast<double>(m_Value.v[2]));
        break;
    default:
        break;
    }
    return text;
}

} // namespace qlr
