// The type ids of the engine's typed classes, in one table: modules, events
// and the other items. Ids are part of the object model's contract (HasType,
// factories by id, stored objects), so each value stays what it is; a new
// class takes a free id here before its header uses it.
#pragma once
#include "qlr_api.h"

namespace qlr {

// Modules: the Module base and the modules the engine and its shell know.
enum ModuleTypeId : uint {
    TYPEID_MODULE = 100000,
    MODULE_RESOURCEMANAGER = 100001,
    MODULE_PARTICLESYSTEM = 100002,
    MODULE_DECALMANAGER = 100003,
    MODULE_MATERIALSYSTEM = 100005,
    MODULE_RENDERER = 100006,
    MODULE_INPUTDEVICE = 100009,
    TYPEID_WININPUTDEVICE = 100010, // a kind of input device
    MODULE_FILESYSTEM = 100013,
    MODULE_WIDGETMANAGER = 100014,
    MODULE_PIPELINE = 100016,
    MODULE_POSTPROCESSMANAGER = 100018,
    MODULE_ANIMATIONSYSTEM = 100019,
    MODULE_WORLDMANAGER = 100021,
    MODULE_PHYSICSMANAGER = 100022,
    MODULE_ENTITYMANAGER = 100023,
    MODULE_SOUNDSYSTEM = 8500,
};

// Events: the Event base, the engine's events, the console's line, the input
// events (the block 20008 to 20020) and the game's sign-in status event, whose
// class belongs to the game.
enum EventTypeId : uint {
    TYPEID_EVENT = 20001,
    TYPEID_ENTITYEVENT = 20002,
    TYPEID_RELOADSHADERSEVENT = 20003,
    TYPEID_BEFORERESETEVENT = 20004,
    TYPEID_AFTERRESETEVENT = 20005,
    TYPEID_CONSOLEEVENT = 20007,
    TYPEID_KEYEVENT = 20008,
    TYPEID_KEYPRESSEVENT = 20009,
    TYPEID_KEYRELEASEEVENT = 20010,
    TYPEID_MOUSEMOVEEVENT = 20011,
    TYPEID_MOUSEPOSITIONEVENT = 20012,
    TYPEID_MOUSEBUTTONEVENT = 20013,
    TYPEID_MOUSEBUTTONPRESSEVENT = 20014,
    TYPEID_MOUSEBUTTONRELEASEEVENT = 20015,
    TYPEID_MOUSEWHEELEVENT = 20016,
    TYPEID_CHAREVENT = 20017,
    TYPEID_ACTIONEVENT = 20018,
    TYPEID_ACTIONPRESSEVENT = 20019,
    TYPEID_ACTIONRELEASEEVENT = 20020,
    TYPEID_AFTERRENDEREVENT = 20027,
    TYPEID_CRASHLOGEVENT = 20028,
    TYPEID_SIGNSTATUSEVENT = 20030,
    TYPEID_SETPAUSEDEVENT = 20033,
};

// Other items: instances and resources of visual objects, the console widget,
// the resource manager's background requests and the world base.
enum ItemTypeId : uint {
    TYPEID_VSPRITEINSTANCE = 1001,
    TYPEID_VOBJECTINSTANCE = 1002,
    TYPEID_MESHOBJECTINSTANCE = 1003,
    TYPEID_PARTICLEEFFECTINSTANCE = 1005,
    TYPEID_VOBJECTRESOURCE = 2001,
    TYPEID_ANIMSET = 2008,
    TYPEID_LIPSYNCDEF = 2011,
    TYPEID_CONSOLEWIDGET = 4006,
    TYPEID_LOADRESOURCE = 9001,
    TYPEID_LOADTEXTURERESOURCE = 9002,
    TYPEID_LOADVOBJECTRESOURCE = 9006,
    TYPEID_BASEWORLD = 30001,
};

} // namespace qlr
