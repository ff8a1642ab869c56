// The vendor GPU interface of gfx9: what the renderer asks a graphics
// vendor's driver library (GPU counts, driver version, 3D stereo) and the
// multi-GPU count a display driver gives. No vendor library is loaded here:
// the null one answers one GPU and no stereo, and tests install a scripted
// one.
#pragma once
#include "plat_gfx9.h"

namespace plat::gfx9 {

// Status codes of the vendor calls.
enum : int32_t {
    VENDOR_OK = 0,
    VENDOR_ERROR = -1,
    VENDOR_LIBRARY_NOT_FOUND = -2,
    VENDOR_NOT_INITIALIZED = -4,
    VENDOR_INVALID_ARGUMENT = -5,
};

struct VendorDriverVersion {
    uint32_t version = 0; // e.g. 19675 for 196.75
    char branch[64] = {};
};

using StereoHandle = void*;

class IVendorGpu {
public:
    virtual ~IVendorGpu() = default;
    virtual int32_t Initialize() = 0;
    virtual int32_t Unload() = 0;
    virtual int32_t GetDisplayDriverVersion(VendorDriverVersion* out) = 0;
    virtual int32_t EnumLogicalGpus(uint32_t* count) = 0;
    virtual int32_t EnumPhysicalGpus(uint32_t* count) = 0;
    // Succeeds when the driver's stereo can be used; *enabled is its setting.
    virtual int32_t IsStereoEnabled(bool* enabled) = 0;
    virtual int32_t CreateStereoHandle(Device* device, StereoHandle* out) = 0;
    virtual int32_t DestroyStereoHandle(StereoHandle handle) = 0;
    virtual int32_t GetEyeSeparation(StereoHandle handle, float* out) = 0;
    virtual int32_t GetSeparation(StereoHandle handle, float* out) = 0;
    virtual int32_t GetConvergence(StereoHandle handle, float* out) = 0;
    virtual int32_t IsStereoActivated(StereoHandle handle, uint8_t* out) = 0;
    // Writes the current stereo image as a PNG file.
    virtual int32_t CaptureStereoImage(StereoHandle handle) = 0;
    // The GPUs of the adapter's multi-GPU group as the display driver counts
    // them; 0 when it gives no answer.
    virtual uint32_t GetMultiGpuCount() = 0;
};

// No vendor library: initialising answers VENDOR_LIBRARY_NOT_FOUND, one GPU,
// no stereo.
class NullVendorGpu : public IVendorGpu {
public:
    int32_t Initialize() override { return VENDOR_LIBRARY_NOT_FOUND; }
    int32_t Unload() override { return VENDOR_OK; }
    int32_t GetDisplayDriverVersion(VendorDriverVersion*) override { return VENDOR_NOT_INITIALIZED; }
    int32_t EnumLogicalGpus(uint32_t* count) override;
    int32_t EnumPhysicalGpus(uint32_t* count) override;
    int32_t IsStereoEnabled(bool*) override { return VENDOR_NOT_INITIALIZED; }
    int32_t CreateStereoHandle(Device*, StereoHandle* out) override;
    int32_t DestroyStereoHandle(StereoHandle) override { return VENDOR_NOT_INITIALIZED; }
    int32_t GetEyeSeparation(StereoHandle, float*) override { return VENDOR_NOT_INITIALIZED; }
    int32_t GetSeparation(StereoHandle, float*) override { return VENDOR_NOT_INITIALIZED; }
    int32_t GetConvergence(StereoHandle, float*) override { return VENDOR_NOT_INITIALIZED; }
    int32_t IsStereoActivated(StereoHandle, uint8_t*) override { return VENDOR_NOT_INITIALIZED; }
    int32_t CaptureStereoImage(StereoHandle) override { return VENDOR_NOT_INITIALIZED; }
    uint32_t GetMultiGpuCount() override { return 0; }
};

// A vendor library whose answers tests set. Every call is counted.
class ScriptedVendorGpu : public IVendorGpu {
public:
    // Answers.
    int32_t initializeStatus = VENDOR_OK;
    int32_t versionStatus = VENDOR_OK;
    VendorDriverVersion driverVersion;
    uint32_t logicalGpus = 1;
    uint32_t physicalGpus = 1;
    bool stereoAvailable = false; // IsStereoEnabled succeeds
    bool stereoEnabled = false;   // its answer
    bool stereoActive = false;
    int32_t createHandleStatus = VENDOR_OK;
    float eyeSeparation = 0.0f;
    float separation = 0.0f;
    float convergence = 0.0f;
    int32_t captureStatus = VENDOR_OK;
    uint32_t multiGpuCount = 0;

    // What was asked.
    uint32_t initializeCalls = 0;
    uint32_t unloadCalls = 0;
    uint32_t handlesCreated = 0;
    uint32_t handlesDestroyed = 0;
    uint32_t captures = 0;
    bool initialized = false;

    int32_t Initialize() override;
    int32_t Unload() override;
    int32_t GetDisplayDriverVersion(VendorDriverVersion* out) override;
    int32_t EnumLogicalGpus(uint32_t* count) override;
    int32_t EnumPhysicalGpus(uint32_t* count) override;
    int32_t IsStereoEnabled(bool* enabled) override;
    int32_t CreateStereoHandle(Device* device, StereoHandle* out) override;
    int32_t DestroyStereoHandle(StereoHandle handle) override;
    int32_t GetEyeSeparation(StereoHandle handle, float* out) override;
    int32_t GetSeparation(StereoHandle handle, float* out) override;
    int32_t GetConvergence(StereoHandle handle, float* out) override;
    int32_t IsStereoActivated(StereoHandle handle, uint8_t* out) override;
    int32_t CaptureStereoImage(StereoHandle handle) override;
    uint32_t GetMultiGpuCount() override { return multiGpuCount; }

private:
    int m_Handle = 0; // its address is the stereo handle
};

// The vendor library in use: the installed one, else a null one. Installing
// null brings the null one back; the caller keeps ownership.
IVendorGpu* GetVendorGpu();
void SetVendorGpu(IVendorGpu* vendor);

} // namespace plat::gfx9
