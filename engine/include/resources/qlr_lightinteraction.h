// The node that joins one static light and one visual-object instance: it
// sits in the light's list and in the instance's list, each doubly linked
// through the address of the pointer that holds the node, so that a node
// leaves both lists by itself whoever removes it.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "resources/qlr_interactionlight.h"

namespace qlr {

class VObjectInstance;

struct QLR_API LightInteraction {
    QLR_SMALLBLOCK_OPERATORS

    InteractionLight* light = nullptr;
    VObjectInstance* instance = nullptr;
    LightInteraction* nextInLight = nullptr;
    LightInteraction** prevInLight = nullptr;
    LightInteraction* nextInInstance = nullptr;
    LightInteraction** prevInInstance = nullptr;

    // A new node at the head of both lists; null when memory is exhausted.
    static LightInteraction* Create(InteractionLight* light, LightInteraction*& lightHead, VObjectInstance* instance,
                                    LightInteraction*& instanceHead)
    {
        LightInteraction* node = new LightInteraction();
        if (!node)
            return nullptr;
        node->light = light;
        node->instance = instance;
        node->nextInLight = lightHead;
        node->prevInLight = &lightHead;
        if (lightHead)
            lightHead->prevInLight = &node->nextInLight;
        lightHead = node;
        node->nextInInstance = instanceHead;
        node->prevInInstance = &instanceHead;
        if (instanceHead)
            instanceHead->prevInInstance = &node->nextInInstance;
        instanceHead = node;
        return node;
    }

    // Leaves both lists and frees the node.
    void Destroy()
    {
        *prevInLight = nextInLight;
        if (nextInLight)
            nextInLight->prevInLight = prevInLight;
        *prevInInstance = nextInInstance;
        if (nextInInstance)
            nextInInstance->prevInInstance = prevInInstance;
        delete this;
    }
};

} // namespace qlr
