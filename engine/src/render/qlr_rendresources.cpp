// The renderer's list of device resources: adding and removing, deferred
// destruction, the reset protocol and the resource report.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "core/qlr_logseam.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"

namespace qlr {

using namespace plat::gfx9;

namespace {

// The format names of the resource report.
const char* ReportFormatName(uint format)
{
    static const struct {
        uint format;
        const char* name;
    } names[] = {
        {21, "A8R8G8B8"},    {22, "X8R8G8B8"},   {23, "R5G6B5"},
        {24, "X1R5G5B5"},    {25, "A1R5G5B5"},   {26, "A4R4G4B4"},
        {28, "A8"},          {30, "X4R4G4B4"},   {34, "G16R16"},
        {35, "A2R10G10B10"}, {50, "L8"},         {51, "A8L8"},
        {60, "V8U8"},        {61, "L6V5U5"},     {62, "X8L8V8U8"},
        {63, "Q8W8V8U8"},    {64, "V16U16"},     {67, "A2W10V10U10"},
        {71, "D32"},         {75, "D24S8"},      {77, "D24X8"},
        {80, "D16"},         {81, "L16"},        {83, "D24FS8"},
        {111, "R16F"},       {112, "G16R16F"},   {113, "A16B16G16R16F"},
        {114, "R32F"},       {115, "G32R32F"},   {116, "A32B32G32R32F"},
        {FMT_CTX1, "CTX1"},  {FMT_DXT1, "DXT1"}, {FMT_DXT2, "DXT2"},
        {FMT_DXT3, "DXT3"},  {FMT_DXT4, "DXT4"}, {FMT_DXT5, "DXT5"},
        {FMT_YUY2, "YUY2"},  {FMT_UYVY, "UYVY"},
    };
    for (const auto& n : names)
        if (n.format == format)
            return n.name;
    return "unknown";
}

struct ReportEntry {
    DeviceResource* resource;
    uint size;
    const char* name;
};

struct TypeTotal {
    const char* type;
    uint bytes;
    uint count;
};

} // namespace

uint IRenderer::AddResource(DeviceResource* resource)
{
    if (!resource)
        return RESULT_FAILED;
    m_ResourceLock.Enter();
    resource->m_pNext = m_pResourceList;
    m_pResourceList = resource;
    m_ResourceLock.Leave();
    return 0;
}

uint IRenderer::RemoveResource(DeviceResource* resource)
{
    if (!resource)
        return RESULT_FAILED;
    uint result = RESULT_FAILED;
    m_ResourceLock.Enter();
    for (DeviceResource** link = &m_pResourceList; *link; link = &(*link)->m_pNext) {
        if (*link == resource) {
            *link = resource->m_pNext;
            resource->m_pNext = nullptr;
            result = 0;
            break;
        }
    }
    m_ResourceLock.Leave();
    return result;
}

bool IRenderer::ExistsResource(DeviceResource* resource)
{
    bool found = false;
    m_ResourceLock.Enter();
    for (DeviceResource* r = m_pResourceList; r && !found; r = r->m_pNext)
        found = r == resource;
    m_ResourceLock.Leave();
    return found;
}

uint IRenderer::GetNumResources()
{
    uint n = 0;
    m_ResourceLock.Enter();
    for (DeviceResource* r = m_pResourceList; r; r = r->m_pNext)
        ++n;
    m_ResourceLock.Leave();
    return n;
}

uint IRenderer::GetNumDelayedResources()
{
    m_DelayLock.Enter();
    uint n = m_Delayed.Count();
    m_DelayLock.Leave();
    return n;
}

void IRenderer::DelayRelease(DeviceResource* resource)
{
    if (!resource)
        return;
    m_DelayLock.Enter();
    m_Delayed.Insert(resource);
    m_DelayLock.Leave();
}

void IRenderer::FlushDelayedResources()
{
    if (!CheckThread())
        return;
    // Lock order: the delayed-release section, then (inside RemoveResource)
    // the resource section; the reset takes them the other way round, and
    // both run only on the thread that owns the device.
    m_DelayLock.Enter();
    for (DeviceResource* resource : m_Delayed) {
        resource->Free();
        RemoveResource(resource);
        delete resource;
    }
    m_Delayed.Clear();
    m_DelayLock.Leave();
}

void IRenderer::BeforeReset()
{
    m_ResourceLock.Enter();
    if (EngineService* engine = GetEngineService())
        engine->BeforeReset();
    FlushDelayedResources();
    for (DeviceResource* r = m_pResourceList; r; r = r->m_pNext)
        r->BeforeReset();
    m_ResourceLock.Leave();
}

void IRenderer::AfterReset()
{
    m_ResourceLock.Enter();
    for (DeviceResource* r = m_pResourceList; r; r = r->m_pNext) {
        if (r->AfterReset() != 0 && r->AfterReset() != 0) {
            char text[128];
            std::snprintf(text, sizeof(text), "Can't restore resource %s", r->GetTypeName());
            LogSeamFatal(text);
        }
    }
    if (EngineService* engine = GetEngineService())
        engine->AfterReset();
    m_ResourceLock.Leave();
}

void IRenderer::DumpResources()
{
    Array<ReportEntry> entries;
    Array<TypeTotal> totals; // sorted by the address of the type name
    uint64 total = 0;
    m_ResourceLock.Enter();
    for (DeviceResource* r = m_pResourceList; r; r = r->m_pNext)
        if (uint size = r->GetMemorySize())
            entries.Insert({r, size, r->GetName()});
    std::stable_sort(entries.begin(), entries.end(), [](const ReportEntry& a, const ReportEntry& b) {
        if (a.size != b.size)
            return a.size > b.size;
        return std::strcmp(a.name ? a.name : "", b.name ? b.name : "") < 0;
    });
    for (const ReportEntry& e : entries) {
        DeviceResource* r = e.resource;
        const char* name = e.name && *e.name ? e.name : "unknown";
        const char* type = r->GetTypeName();
        if (r->HasType(TYPEID_TEXTURE)) {
            auto* target = static_cast<RenderTarget*>(r);
            LogSeamF(0, "%08d %s '%s %dx%d %s mips %d %s'", int(e.size), name, type, int(target->GetWidth()),
                     int(target->GetHeight()), ReportFormatName(target->GetFormat()), int(target->GetNumLevels()),
                     target->IsCube() ? "cube" : "");
        } else if (r->HasType(TYPEID_VERTEXBUFFER)) {
            auto* buffer = static_cast<VertexBuffer*>(r);
            uint count = buffer->GetNumVerts();
            LogSeamF(0, "%08d %s '%s vertices %d stride %d'", int(e.size), name, type, int(count),
                     int(count ? e.size / count : 0));
        } else if (r->HasType(TYPEID_INDEXBUFFER)) {
            auto* buffer = static_cast<IndexBuffer*>(r);
            uint count = buffer->GetSize();
            LogSeamF(0, "%08d %s '%s indices %d format %s'", int(e.size), name, type, int(count),
                     count && e.size / count == 2 ? "16bit" : "32bit");
        } else {
            LogSeamF(0, "%08d %s '%s'", int(e.size), name, type);
        }
        total += e.size;
        uint at = 0;
        while (at < totals.Count() && std::less<const char*>()(totals[at].type, type))
            ++at;
        if (at < totals.Count() && totals[at].type == type) {
            totals[at].bytes += e.size;
            ++totals[at].count;
        } else {
            totals.Insert({type, e.size, 1});
            for (uint i = totals.Count() - 1; i > at; --i)
                std::swap(totals[i], totals[i - 1]);
        }
    }
    m_ResourceLock.Leave();
    LogSeamText(0, "Totals:");
    for (const TypeTotal& t : totals)
        LogSeamF(0, "Type %s count %d %08d bytes", t.type, int(t.count), int(t.bytes));
    LogSeamF(0, "Total %08d bytes", int(total));
}

} // namespace qlr
