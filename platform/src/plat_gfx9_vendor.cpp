// The null and scripted vendor GPU libraries.
#include "plat_gfx9_vendor.h"

#include <atomic>

namespace plat::gfx9 {

namespace {
NullVendorGpu g_Null;
std::atomic<IVendorGpu*> g_Vendor{nullptr};
} // namespace

IVendorGpu* GetVendorGpu()
{
    IVendorGpu* vendor = g_Vendor.load();
    return vendor ? vendor : &g_Null;
}

void SetVendorGpu(IVendorGpu* vendor)
{
    g_Vendor.store(vendor);
}

int32_t NullVendorGpu::EnumLogicalGpus(uint32_t* count)
{
    if (!count)
        return VENDOR_INVALID_ARGUMENT;
    *count = 1;
    return VENDOR_OK;
}

int32_t NullVendorGpu::EnumPhysicalGpus(uint32_t* count)
{
    return EnumLogicalGpus(count);
}

int32_t NullVendorGpu::CreateStereoHandle(Device*, StereoHandle* out)
{
    if (out)
        *out = nullptr;
    return VENDOR_NOT_INITIALIZED;
}

int32_t ScriptedVendorGpu::Initialize()
{
    ++initializeCalls;
    initialized = initializeStatus == VENDOR_OK;
    return initializeStatus;
}

int32_t ScriptedVendorGpu::Unload()
{
    ++unloadCalls;
    initialized = false;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::GetDisplayDriverVersion(VendorDriverVersion* out)
{
    if (!initialized)
        return VENDOR_NOT_INITIALIZED;
    if (!out)
        return VENDOR_INVALID_ARGUMENT;
    if (versionStatus == VENDOR_OK)
        *out = driverVersion;
    return versionStatus;
}

int32_t ScriptedVendorGpu::EnumLogicalGpus(uint32_t* count)
{
    if (!initialized)
        return VENDOR_NOT_INITIALIZED;
    if (!count)
        return VENDOR_INVALID_ARGUMENT;
    *count = logicalGpus;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::EnumPhysicalGpus(uint32_t* count)
{
    if (!initialized)
        return VENDOR_NOT_INITIALIZED;
    if (!count)
        return VENDOR_INVALID_ARGUMENT;
    *count = physicalGpus;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::IsStereoEnabled(bool* enabled)
{
    if (!initialized)
        return VENDOR_NOT_INITIALIZED;
    if (!stereoAvailable)
        return VENDOR_ERROR;
    if (enabled)
        *enabled = stereoEnabled;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::CreateStereoHandle(Device*, StereoHandle* out)
{
    if (!out)
        return VENDOR_INVALID_ARGUMENT;
    *out = nullptr;
    if (!initialized)
        return VENDOR_NOT_INITIALIZED;
    if (createHandleStatus != VENDOR_OK)
        return createHandleStatus;
    *out = &m_Handle;
    ++handlesCreated;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::DestroyStereoHandle(StereoHandle handle)
{
    if (handle != &m_Handle)
        return VENDOR_INVALID_ARGUMENT;
    ++handlesDestroyed;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::GetEyeSeparation(StereoHandle handle, float* out)
{
    if (handle != &m_Handle || !out)
        return VENDOR_INVALID_ARGUMENT;
    *out = eyeSeparation;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::GetSeparation(StereoHandle handle, float* out)
{
    if (handle != &m_Handle || !out)
        return VENDOR_INVALID_ARGUMENT;
    *out = separation;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::GetConvergence(StereoHandle handle, float* out)
{
    if (handle != &m_Handle || !out)
        return VENDOR_INVALID_ARGUMENT;
    *out = convergence;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::IsStereoActivated(StereoHandle handle, uint8_t* out)
{
    if (handle != &m_Handle || !out)
        return VENDOR_INVALID_ARGUMENT;
    *out = stereoActive ? 1 : 0;
    return VENDOR_OK;
}

int32_t ScriptedVendorGpu::CaptureStereoImage(StereoHandle handle)
{
    if (handle != &m_Handle)
        return VENDOR_INVALID_ARGUMENT;
    ++captures;
    return captureStatus;
}

} // namespace plat::gfx9
