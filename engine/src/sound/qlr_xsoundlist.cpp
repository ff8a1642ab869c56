#include "sound/qlr_xsoundlist.h"

#include "sound/qlr_xsoundref.h"

namespace qlr {

void XSoundList::Append(XSoundRef* ref)
{
    ref->next = nullptr;
    ref->prev = tail;
    if (tail)
        tail->next = ref;
    else
        head = ref;
    tail = ref;
    ++count;
}

void XSoundList::Unlink(XSoundRef* ref)
{
    if (ref->prev)
        ref->prev->next = ref->next;
    else
        head = ref->next;
    if (ref->next)
        ref->next->prev = ref->prev;
    else
        tail = ref->prev;
    ref->prev = nullptr;
    ref->next = nullptr;
    if (count)
        --count;
}

XSoundRef* XSoundList::TakeHead()
{
    XSoundRef* ref = head;
    if (ref)
        Unlink(ref);
    return ref;
}

} // namespace qlr
