// The world's answers to the surface classes while they draw.
#include "materials/qlr_matpass.h"

namespace qlr {

namespace {

MaterialPassHooks s_PassHooks;

} // namespace

void SetMaterialPassHooks(const MaterialPassHooks& hooks)
{
    s_PassHooks = hooks;
}

const MaterialPassHooks& GetMaterialPassHooks()
{
    return s_PassHooks;
}

} // namespace qlr
