#include "environment/qlr_waveheightgrid.h"

#include <cmath>

#include "environment/qlr_complexfft.h"
#include "materials/qlr_material.h"
#include "materials/qlr_oceanmat.h"

namespace qlr {

WaveHeightGrid::WaveHeightGrid(int n, int inverse) : m_iSize(n < 2 ? 2 : n), m_iInverse(inverse)
{
}

namespace {

// The central n x n window (from N/2 - n/2) of an N x N array into `out`;
// cells outside a smaller array are `zero`.
template <class T> void WaveGridCopyWindow(std::vector<T>& out, int n, const T* source, int N, const T& zero)
{
    out.assign(size_t(n) * n, zero);
    if (!source || N <= 0)
        return;
    const int first = N / 2 - n / 2;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const int sr = first + r, sc = first + c;
            if (sr >= 0 && sr < N && sc >= 0 && sc < N)
                out[size_t(r) * n + c] = source[size_t(sr) * N + sc];
        }
}

} // namespace

void WaveHeightGrid::SetFrequencies(const float* frequencies, int N)
{
    WaveGridCopyWindow(m_Frequencies, m_iSize, frequencies, N, 0.0f);
}

void WaveHeightGrid::SetAmplitudes(const Vector4* amplitudes, int N)
{
    WaveGridCopyWindow(m_Amplitudes, m_iSize, amplitudes, N, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
}

void WaveHeightGrid::SetMapping(const Material* material)
{
    if (!material)
        return;
    const float patch = material->GetScalar(OceanMat::MV_OCEAN_PATCHSIZE);
    const float waves = material->GetScalar(OceanMat::MV_OCEAN_WAVEUV_SCALE);
    const float period = patch * waves;
    m_fXScale = m_fZScale = 1.0f / (period * 32.0f);
    m_fHeightOffset = material->GetScalar(OceanMat::MV_OCEAN_HEIGHT_OFFS);
    m_fHeightScale = material->GetScalar(OceanMat::MV_OCEAN_HEIGHT_SCALE) * 20.0f;
}

void WaveHeightGrid::Advance(float t)
{
    const size_t cells = size_t(m_iSize) * m_iSize;
    if (m_Field.size() != cells)
        m_Field.assign(cells, std::complex<float>(0.0f, 0.0f));
    const bool haveWaves = m_Frequencies.size() == cells && m_Amplitudes.size() == cells;
    for (size_t i = 0; i < cells; ++i) {
        if (!haveWaves) {
            m_Field[i] = {0.0f, 0.0f};
            continue;
        }
        const float w = m_Frequencies[i];
        const Vector4& h = m_Amplitudes[i];
        const float phase = w * t;
        const float S = std::sin(phase), C = std::cos(phase);
        m_Field[i] = {(h.z * C - h.w * S) + (h.x * C - h.y * S), (-h.z * S - h.w * C) + (h.y * C + h.x * S)};
    }
    ResetColumns();
}

void WaveHeightGrid::ResetColumns()
{
    m_iBitCount = m_iSize;
    m_iWordCount = (m_iSize + 31) / 32;
    m_ColumnBits.assign(size_t(m_iWordCount), 0u);
    m_bRowsDone = false;
}

bool WaveHeightGrid::IsColumnDone(int column) const
{
    if (column < 0 || column >= m_iBitCount || size_t(column / 32) >= m_ColumnBits.size())
        return false;
    return (m_ColumnBits[size_t(column / 32)] >> (column % 32)) & 1u;
}

void WaveHeightGrid::TransformRows()
{
    if (m_bRowsDone || m_Field.empty())
        return;
    for (int r = 0; r < m_iSize; ++r)
        ComplexFFT(&m_Field[size_t(r) * m_iSize], m_iSize, m_iInverse);
    m_bRowsDone = true;
    m_iColumnsDone = 0;
}

void WaveHeightGrid::TransformColumn(int column)
{
    if (m_Field.empty() || column < 0 || column >= m_iSize || IsColumnDone(column))
        return;
    TransformRows();
    std::vector<std::complex<float>> values(static_cast<size_t>(m_iSize));
    for (int r = 0; r < m_iSize; ++r)
        values[size_t(r)] = m_Field[size_t(r) * m_iSize + column];
    ComplexFFT(values.data(), m_iSize, m_iInverse);
    for (int r = 0; r < m_iSize; ++r)
        m_Field[size_t(r) * m_iSize + column] = values[size_t(r)];
    if (size_t(column / 32) < m_ColumnBits.size())
        m_ColumnBits[size_t(column / 32)] |= 1u << (column % 32);
    ++m_iColumnsDone;
}

void WaveHeightGrid::Transform()
{
    if (m_Field.empty())
        return;
    for (int r = 0; r < m_iSize; ++r)
        ComplexFFT(&m_Field[size_t(r) * m_iSize], m_iSize, m_iInverse);
    std::vector<std::complex<float>> values(static_cast<size_t>(m_iSize));
    for (int c = 0; c < m_iSize; ++c) {
        for (int r = 0; r < m_iSize; ++r)
            values[size_t(r)] = m_Field[size_t(r) * m_iSize + c];
        ComplexFFT(values.data(), m_iSize, m_iInverse);
        for (int r = 0; r < m_iSize; ++r)
            m_Field[size_t(r) * m_iSize + c] = values[size_t(r)];
    }
}

float WaveHeightGrid::WrapPeriod(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    return value - std::trunc(value) + (std::signbit(value) ? 1.0f : 0.0f);
}

WaveHeightGrid::Cells WaveHeightGrid::Locate(float u, float v)
{
    const int last = m_iSize - 1;
    const float pu = u * float(last), pv = v * float(last);
    Cells cells;
    cells.c0 = int(pu);
    cells.r0 = int(pv);
    cells.c1 = cells.c0 + 1 > last ? last : cells.c0 + 1;
    cells.r1 = cells.r0 + 1 > last ? last : cells.r0 + 1;
    cells.fu = pu - float(cells.c0);
    cells.fv = pv - float(cells.r0);
    TransformColumn(cells.c0);
    TransformColumn(cells.c1);
    return cells;
}

float WaveHeightGrid::GetHeight(float x, float z)
{
    if (m_Field.empty())
        return m_fHeightOffset;
    const Cells k = Locate(WrapPeriod(x * m_fXScale), WrapPeriod(z * m_fZScale));
    auto A = [&](int r, int c) { return std::fabs(m_Field[size_t(r) * m_iSize + c].real()); };
    const float value = ((1.0f - k.fu) * A(k.r0, k.c0) + k.fu * A(k.r0, k.c1)) * (1.0f - k.fv) +
                        ((1.0f - k.fu) * A(k.r1, k.c0) + k.fu * A(k.r1, k.c1)) * k.fv;
    return m_fHeightOffset - value * m_fHeightScale;
}

std::complex<float> WaveHeightGrid::GetValue(int column, int row)
{
    if (m_Field.empty())
        return {0.0f, 0.0f};
    const int period = m_iSize - 1;
    column %= period;
    row %= period;
    if (column < 0)
        column += period;
    if (row < 0)
        row += period;
    TransformColumn(column);
    return m_Field[size_t(row) * m_iSize + column];
}

std::complex<float> WaveHeightGrid::GetValueBilinear(float column, float row)
{
    if (m_Field.empty())
        return {0.0f, 0.0f};
    const float last = float(m_iSize - 1);
    const Cells k = Locate(WrapPeriod(column / last), WrapPeriod(row / last));
    auto V = [&](int r, int c) { return m_Field[size_t(r) * m_iSize + c]; };
    return ((1.0f - k.fu) * V(k.r0, k.c0) + k.fu * V(k.r0, k.c1)) * (1.0f - k.fv) +
           ((1.0f - k.fu) * V(k.r1, k.c0) + k.fu * V(k.r1, k.c1)) * k.fv;
}

} // namespace qlr
