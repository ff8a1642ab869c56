#include "ZeveDed/Interface/PointerCursorHost.h"

namespace {

PointerCursorHost* s_installed = nullptr;

} // namespace

PointerCursorHost* PointerCursorHost::Get()
{
    return s_installed;
}

void PointerCursorHost::Install(PointerCursorHost* host)
{
    s_installed = host;
}
