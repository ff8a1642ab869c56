#include "standins/qlr_clipmodelstandin.h"

#include "world/qlr_brush.h"

namespace qlr {

namespace {

// A set hit shortens the trace to the fraction (when nearer) and marks it
// solid; a hit at the start starts solid.
int StandInClip(int result, float fraction, BaseTrace* trace)
{
    if (result == 1 && fraction < trace->fraction) {
        trace->fraction = fraction;
        trace->contents = C_SOLID;
        if (fraction <= 0.0f)
            trace->startSolid = 1;
    }
    return result;
}

} // namespace

int ClipModelStandIn::ClipMovement(Entity*, BaseTrace* trace)
{
    ++m_iMoveCalls;
    return StandInClip(m_iMoveResult, m_fHitFraction, trace);
}

int ClipModelStandIn::ClipBox(Entity*, BaseTrace* trace)
{
    ++m_iBoxCalls;
    return StandInClip(m_iBoxResult, 0.0f, trace);
}

} // namespace qlr
