#include "shell/qlr_shellmodules.h"

#include "standins/qlr_shellstandins.h"

namespace qlr {

namespace {

const ShellModuleFactory* g_pFactory = nullptr; // null: the stand-ins' table

} // namespace

const ShellModuleFactory& GetShellModuleFactory()
{
    return g_pFactory ? *g_pFactory : GetStandInShellModuleFactory();
}

const ShellModuleFactory* SetShellModuleFactory(const ShellModuleFactory* factory)
{
    const ShellModuleFactory* old = &GetShellModuleFactory();
    g_pFactory = factory;
    return old;
}

} // namespace qlr
