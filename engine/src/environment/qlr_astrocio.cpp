// The celestial intermediate origin: the reader of the optional file
// "cio_ra.bin" (looked up through the engine's file system, read only), the
// CIO's location and the basis vectors of the intermediate system.
#include <cmath>
#include <cstring>

#include "environment/qlr_astrotime.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_vfile.h"
#include "qlr_astromath.h"

namespace qlr {

using namespace astro;

namespace {

constexpr const char* kCioFileName = "cio_ra.bin";
constexpr int kCioHeaderSize = 28;
constexpr int kCioRecordSize = 16;

struct CioReader {
    bool tried = false;     // the file has been looked for
    VFile* file = nullptr;  // open and its header sound
    double first = 0.0, last = 0.0, interval = 0.0;
    int count = 0;
    long windowStart = -1;  // index of records[0], -1 when none is held
    AstroCioRecord records[6] = {};
} g_Cio;

struct CioLocationCache {
    double date = -99.0;
    int16_t accuracy = -1;
    double ra = 0.0;
    int16_t system = 0;
} g_CioLocation;

struct CioBasisCache {
    double date = -99.0;
    int16_t system = 0;
    int16_t accuracy = -1;
    double x[3] = {}, y[3] = {}, z[3] = {};
} g_CioBasis;

double DecodeDouble(const unsigned char* p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t DecodeInt32(const unsigned char* p)
{
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(bits);
}

// Opens the file once and keeps it when its header describes records that
// the file holds; any other file counts as absent.
bool CioFileOpen()
{
    if (g_Cio.tried)
        return g_Cio.file != nullptr;
    g_Cio.tried = true;
    FileSystem* fs = GetFileSystem();
    VFile* file = fs ? fs->Open(kCioFileName, FILEMODE_READ) : nullptr;
    if (!file)
        return false;
    unsigned char header[kCioHeaderSize];
    bool sound = file->Read(header, 0, kCioHeaderSize) == kCioHeaderSize;
    if (sound) {
        double first = DecodeDouble(header), last = DecodeDouble(header + 8);
        double interval = DecodeDouble(header + 16);
        int32_t count = DecodeInt32(header + 24);
        long long needed = kCioHeaderSize + static_cast<long long>(kCioRecordSize) * count;
        sound = interval > 0.0 && std::isfinite(interval) && std::isfinite(first) && std::isfinite(last) &&
                first < last && count >= 6 && file->GetLength() >= needed;
        g_Cio.first = first;
        g_Cio.last = last;
        g_Cio.interval = interval;
        g_Cio.count = count;
    }
    if (!sound) {
        file->Close();
        return false;
    }
    g_Cio.file = file;
    g_Cio.windowStart = -1;
    return true;
}

} // namespace

void AstroCioFileClose()
{
    if (g_Cio.file)
        g_Cio.file->Close();
    g_Cio = CioReader();
    g_CioLocation.date = -99.0;
    g_CioBasis.date = -99.0;
}

int16_t AstroCioFileRead(double jdTdb, AstroCioRecord records[6])
{
    if (!CioFileOpen())
        return 1;
    if (!(jdTdb >= g_Cio.first && jdTdb <= g_Cio.last))
        return 2;
    double index = std::floor((jdTdb - g_Cio.first) / g_Cio.interval);
    if (!(index - 1.0 >= 1.0) || index + 4.0 > g_Cio.count)
        return 6;
    long start = static_cast<long>(index) - 2;
    AstroCioRecord window[6];
    for (long i = 0; i < 6; ++i) {
        long held = start + i - g_Cio.windowStart;
        if (g_Cio.windowStart >= 0 && held >= 0 && held < 6) {
            window[i] = g_Cio.records[held];
            continue;
        }
        unsigned char bytes[kCioRecordSize];
        long offset = kCioHeaderSize + kCioRecordSize * (start + i);
        if (g_Cio.file->Read(bytes, static_cast<int>(offset), kCioRecordSize) != kCioRecordSize) {
            g_Cio.windowStart = -1;
            return 2;
        }
        window[i].jdTdb = DecodeDouble(bytes);
        window[i].raCio = DecodeDouble(bytes + 8);
    }
    std::memcpy(g_Cio.records, window, sizeof window);
    g_Cio.windowStart = start;
    std::memcpy(records, window, sizeof window);
    return 0;
}

int16_t AstroCioLocation(double jdTdb, int16_t accuracy, double& raCio, int16_t& system)
{
    if (SameDate(jdTdb, g_CioLocation.date) && accuracy == g_CioLocation.accuracy) {
        raCio = g_CioLocation.ra;
        system = g_CioLocation.system;
        return 0;
    }
    raCio = 0.0;
    system = 0;
    if (!std::isfinite(jdTdb))
        return 12;
    if (CioFileOpen()) {
        AstroCioRecord r[6];
        if (int16_t status = AstroCioFileRead(jdTdb, r))
            return static_cast<int16_t>(status + 10);
        // Six-point Lagrange interpolation in the record dates.
        double sum = 0.0;
        for (int j = 0; j < 6; ++j) {
            double weight = 1.0;
            for (int k = 0; k < 6; ++k)
                if (k != j)
                    weight *= (jdTdb - r[k].jdTdb) / (r[j].jdTdb - r[k].jdTdb);
            sum += weight * r[j].raCio;
        }
        raCio = sum / 54000.0;
        system = 1;
    } else {
        raCio = -AstroEquinoxIntermediateRa(jdTdb, accuracy);
        system = 2;
    }
    g_CioLocation.date = jdTdb;
    g_CioLocation.accuracy = accuracy;
    g_CioLocation.ra = raCio;
    g_CioLocation.system = system;
    return 0;
}

int16_t AstroCioBasis(double jdTdb, double raCio, int16_t system, int16_t accuracy, double x[3], double y[3],
                      double z[3])
{
    if (system != 1 && system != 2)
        return 1;
    if (SameDate(jdTdb, g_CioBasis.date) && system == g_CioBasis.system && accuracy == g_CioBasis.accuracy) {
        std::memcpy(x, g_CioBasis.x, sizeof g_CioBasis.x);
        std::memcpy(y, g_CioBasis.y, sizeof g_CioBasis.y);
        std::memcpy(z, g_CioBasis.z, sizeof g_CioBasis.z);
        return 0;
    }
    // Carries a vector of the true equator and equinox of date into the GCRS.
    auto toGcrs = [&](double v[3]) {
        AstroNutation(jdTdb, 1, accuracy, v, v);
        AstroPrecession(jdTdb, v, ASTRO_J2000, v);
        AstroFrameBias(v, -1, v);
    };
    double a = raCio * 15.0 * kDegToRad;
    z[0] = 0.0, z[1] = 0.0, z[2] = 1.0;
    toGcrs(z);
    if (system == 1) {
        // The right ascension is the CIO's in the GCRS: x lies on the
        // intermediate equator at that right ascension.
        x[0] = z[2] * std::cos(a);
        x[1] = z[2] * std::sin(a);
        x[2] = -z[0] * std::cos(a) - z[1] * std::sin(a);
        double n = Length(x);
        for (int i = 0; i < 3; ++i)
            x[i] /= n;
    } else {
        x[0] = std::cos(a), x[1] = std::sin(a), x[2] = 0.0;
        toGcrs(x);
    }
    y[0] = z[1] * x[2] - z[2] * x[1];
    y[1] = z[2] * x[0] - z[0] * x[2];
    y[2] = z[0] * x[1] - z[1] * x[0];
    if (std::isfinite(jdTdb)) {
        g_CioBasis.date = jdTdb;
        g_CioBasis.system = system;
        g_CioBasis.accuracy = accuracy;
        std::memcpy(g_CioBasis.x, x, sizeof g_CioBasis.x);
        std::memcpy(g_CioBasis.y, y, sizeof g_CioBasis.y);
        std::memcpy(g_CioBasis.z, z, sizeof g_CioBasis.z);
    }
    return 0;
}

int16_t astro::IntermediateBasis(double jdTdb, int16_t accuracy, double x[3], double y[3], double z[3])
{
    double ra;
    int16_t system;
    if (int16_t status = AstroCioLocation(jdTdb, accuracy, ra, system))
        return static_cast<int16_t>(status + 10);
    if (int16_t status = AstroCioBasis(jdTdb, ra, system, accuracy, x, y, z))
        return static_cast<int16_t>(status + 20);
    return 0;
}

int16_t AstroCioRightAscension(double jdTt, int16_t accuracy, double& raCio)
{
    raCio = 0.0;
    if (accuracy != 0 && accuracy != 1)
        return 1;
    double seconds, other;
    AstroTdbMinusTt(jdTt, seconds, other);
    double jdTdb = jdTt + seconds / 86400.0;
    double x[3], y[3], z[3];
    if (int16_t status = IntermediateBasis(jdTdb, accuracy, x, y, z))
        return status;
    // The true equinox of date in the GCRS, then its right ascension in the
    // intermediate system; the CIO's from the equinox is its negative.
    double eq[3] = {1.0, 0.0, 0.0};
    AstroNutation(jdTdb, 1, accuracy, eq, eq);
    AstroPrecession(jdTdb, eq, ASTRO_J2000, eq);
    AstroFrameBias(eq, -1, eq);
    raCio = -std::atan2(Dot(eq, y), Dot(eq, x)) * kRadToDeg / 15.0;
    return 0;
}

} // namespace qlr
