#include "particles/qlr_emitordef.h"

#include "particles/qlr_emitortexturegraph.h"
#include "particles/qlr_pemitor.h"

namespace qlr {

EmitorDef::~EmitorDef()
{
    if (rowId != EmitorTextureGraph::NO_ROW) {
        if (EmitorTextureGraph* graph = EmitorTextureGraph::GetCurrent())
            graph->ReleaseRow(rowId);
        rowId = EmitorTextureGraph::NO_ROW;
    }
    for (float*& s : samples) {
        delete[] s;
        s = nullptr;
    }
    while (PEmitor* state = freeStates) {
        freeStates = state->poolNext;
        delete state;
    }
}

PEmitor* EmitorDef::TakeState()
{
    PEmitor* state = freeStates;
    if (state && state->capacity == maxParticles) {
        freeStates = state->poolNext;
        state->poolNext = nullptr;
    } else {
        state = new PEmitor(maxParticles);
    }
    state->InitFrom(*this);
    return state;
}

void EmitorDef::ReturnState(PEmitor* state)
{
    if (!state)
        return;
    state->poolNext = freeStates;
    freeStates = state;
}

uint EmitorDef::GetSampleBytes() const
{
    uint bytes = 0;
    for (const float* s : samples)
        if (s)
            bytes += NUM_SAMPLES * sizeof(float);
    return bytes;
}

} // namespace qlr
