// Serves arbitrary bytes as "cio_ra.bin" through the engine's file system
// and asks for the CIO at dates around and inside the range its header
// claims, then through the intermediate system.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "environment/qlr_astrotime.h"
#include "fuzz_models_common.h"

using namespace qlr;

namespace {

double HeaderDouble(const uint8_t* data, size_t size, size_t offset)
{
    double value = 0.0;
    if (size >= offset + 8)
        std::memcpy(&value, data + offset, 8);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_models::Setup("fuzz_ciofile");
    fuzz_models::WriteInput("cio_ra.bin", data, size);
    AstroCioFileClose();

    double first = HeaderDouble(data, size, 0), last = HeaderDouble(data, size, 8);
    double interval = HeaderDouble(data, size, 16);
    const double dates[] = {first,
                            last,
                            first + interval * 2.5,
                            (first + last) / 2.0,
                            last - interval * 3.5,
                            first - 1.0,
                            2451545.0,
                            std::nan(""),
                            first + interval * 2.5};
    for (double date : dates) {
        AstroCioRecord records[6];
        int16_t status = AstroCioFileRead(date, records);
        if (status != 0 && status != 1 && status != 2 && status != 6)
            __builtin_trap();
        double ra;
        int16_t system;
        status = AstroCioLocation(date, 1, ra, system);
        if (status == 0 && system != 1 && system != 2)
            __builtin_trap();
        double in[3] = {0.6, 0.0, 0.8}, out[3];
        AstroCelestialToTerrestrial(date, 0.0, 69.0, 0, 1, 0, 0.0, 0.0, in, out);
    }
    return 0;
}
