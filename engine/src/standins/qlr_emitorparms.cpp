#include "standins/qlr_emitorparms.h"

#include <cstring>

#include "script/qlr_scriptvariable.h"

namespace qlr {

bool EmitorParms::Set(uint parm, const IVariable* value)
{
    if (!Takes(parm) || !value)
        return false;
    if (IsVectorEmitorParm(parm)) {
        if (!value->p)
            return false;
        std::memcpy(values[parm], value->p, sizeof values[parm]);
    } else {
        std::memcpy(&values[parm][0], &value->i, sizeof(float));
    }
    return true;
}

bool EmitorParms::Get(uint parm, IVariable* value) const
{
    if (!Takes(parm) || !value)
        return false;
    if (IsVectorEmitorParm(parm)) {
        if (!value->p)
            return false;
        std::memcpy(value->p, values[parm], sizeof values[parm]);
    } else {
        int bits;
        std::memcpy(&bits, &values[parm][0], sizeof bits);
        value->SetInt(bits);
    }
    return true;
}

} // namespace qlr
