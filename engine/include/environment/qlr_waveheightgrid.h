// A CPU copy of the ocean's waves for height queries at world positions,
// without reading the GPU height map back. It keeps the initial amplitudes
// and angular frequencies of a central n x n window of the simulation's
// spectrum, evolves them to the simulation time (Advance), and transforms
// only what queries need: all rows once per time step, each column the
// first time a query touches it. A height is the bilinear interpolation of
// the magnitudes of the field's real parts (which drops the alternating sign
// the centred spectrum leaves), scaled by the material's height correction
// and put below its height offset. One period of the waves spans n - 1
// cells.
//
// Cell (row r, column c) is element r * n + c; columns follow world x and
// the wave number kx, rows world z and kz. Until the first Advance the grid
// holds no field: heights are the height offset and values 0.
#pragma once
#include <complex>
#include <cstdint>
#include <vector>

#include "common/qlr_memory.h"
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class Material;

class QLR_API WaveHeightGrid {
public:
    QLR_MEMORY_OPERATORS

    // n cells a side (a power of two, at least 2); `inverse` the direction
    // handed to ComplexFFT (non-zero agrees with the GPU heights).
    WaveHeightGrid(int n, int inverse);
    // The grid owns its arrays; a copy would share them.
    WaveHeightGrid(const WaveHeightGrid&) = delete;
    WaveHeightGrid& operator=(const WaveHeightGrid&) = delete;

    // The central n x n window (rows and columns from N/2 - n/2) of an
    // N x N array; cells outside a smaller array are 0.
    void SetFrequencies(const float* frequencies, int N);
    // The same for the records (Re h0(k), Im h0(k), Re h0(k'), Im h0(k')).
    void SetAmplitudes(const Vector4* amplitudes, int N);
    // The height mapping from the ocean material's patch size, wave scale,
    // height offset and height correction; a null material changes nothing.
    void SetMapping(const Material* material);
    // Evolves every cell to time t: h0(k) e^(iwt) + conj(h0(k')) e^(-iwt),
    // and forgets every transform.
    void Advance(float t);

    // The water height at world position (x, z).
    float GetHeight(float x, float z);
    // The transformed value of a cell, both indices wrapped modulo n - 1.
    std::complex<float> GetValue(int column, int row);
    // The transformed field interpolated at (column, row) in cells, wrapped
    // like GetHeight.
    std::complex<float> GetValueBilinear(float column, float row);

    // Transforms every row unless that was done since the last Advance.
    void TransformRows();
    // Transforms a column (the rows first) unless its bit is set.
    void TransformColumn(int column);
    // All rows, then all columns, without the bookkeeping.
    void Transform();
    // Clears the column bits and the rows' flag.
    void ResetColumns();

    int GetSize() const { return m_iSize; }
    bool HasField() const { return !m_Field.empty(); }
    bool AreRowsDone() const { return m_bRowsDone; }
    int GetColumnsDone() const { return m_iColumnsDone; }
    bool IsColumnDone(int column) const;
    float GetXScale() const { return m_fXScale; }
    float GetZScale() const { return m_fZScale; }
    float GetHeightOffset() const { return m_fHeightOffset; }
    float GetHeightScale() const { return m_fHeightScale; }
    // The field, row-major (empty before the first Advance).
    const std::vector<std::complex<float>>& GetField() const { return m_Field; }

private:
    // Wraps a period coordinate into [0, 1] (exactly 1 only for negative
    // whole numbers and -0); a value that is not finite counts as 0.
    static float WrapPeriod(float value);
    // The four cells around wrapped period coordinates (u, v) and the
    // weights between them; their columns are transformed.
    struct Cells {
        int c0, c1, r0, r1;
        float fu, fv;
    };
    Cells Locate(float u, float v);

    std::vector<std::complex<float>> m_Field;
    int m_iSize;
    int m_iInverse;
    int m_iColumnsDone = 0;
    std::vector<uint32_t> m_ColumnBits;
    int m_iWordCount = 0;
    int m_iBitCount = 0;
    bool m_bRowsDone = false;
    std::vector<float> m_Frequencies;
    std::vector<Vector4> m_Amplitudes;
    float m_fXScale = 0.0f;
    float m_fZScale = 0.0f;
    float m_fHeightOffset = 0.0f;
    float m_fHeightScale = 0.0f;
};

} // namespace qlr
