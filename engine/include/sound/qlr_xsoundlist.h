// A doubly linked list of sound slots: the free list of the sound system and
// the lists of the scenes, threaded through the slots' own links.
#pragma once
#include "qlr_api.h"

namespace qlr {

struct XSoundRef;

struct XSoundList {
    uint count = 0;
    XSoundRef* head = nullptr;
    XSoundRef* tail = nullptr;

    // Appends the slot at the tail.
    void Append(XSoundRef* ref);
    // Unlinks a slot of this list.
    void Unlink(XSoundRef* ref);
    // The head slot, unlinked; null when the list is empty.
    XSoundRef* TakeHead();
    void Reset() { *this = XSoundList(); }
};

} // namespace qlr
