#include "ZeveDed/Entities/ScriptInstanceArray.h"

#include "script/qlr_instance.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvariable.h"

namespace game {

int ScriptInstanceArray::Answer(qlr::IVariable** args, qlr::Variable* result,
                                const std::vector<qlr::Instance*>& objects)
{
    // The script's array: as many elements as its declaration holds.
    const qlr::Variable* declared = qlr::scriptlib::ParmDef(0);
    const unsigned capacity = declared && declared->IsPtr() ? declared->ArraySize() : 0u;
    auto* elements = args && args[0] ? static_cast<qlr::IVariable*>(args[0]->p) : nullptr;
    int count = 0;
    for (unsigned i = 0; elements && i < capacity && i < objects.size(); ++i, ++count)
        elements[i].SetPtr(objects[i]);
    if (result)
        result->value.SetInt(count);
    return count;
}

} // namespace game
