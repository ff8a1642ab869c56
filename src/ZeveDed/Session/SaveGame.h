// The game's say over which script variables a save keeps: every plain
// value, and of the variables that hold objects only those whose class
// the game restores itself, each written as a reference under the tag of
// the block that restores it. One object, handed to the script context as
// its serialize handler when the game object is made.
#pragma once

#include "script/qlr_scriptmodule.h"

class SaveGame : public qlr::SerializeHandler {
public:
    bool DoSerializeVariable(const qlr::Variable* variable, qlr::uint& mode) override
    {
        return ClassifyReference(variable, mode);
    }

    // True when the variable is saved; tag 0 for a plain value, else the
    // tag its object references are written under.
    static bool ClassifyReference(const qlr::Variable* variable, qlr::uint& tag);
    // The tag an object of the class is saved under (0 when it is not).
    static qlr::uint TagOfClass(const qlr::Class* cls);

    // The module's global variables that have a name and that the
    // classifier keeps: their count, then each as the script context writes
    // a stored member.
    static void WriteGlobals(qlr::SerializeOutputAdapter& out, qlr::ScriptModule* module);
    // Reads what WriteGlobals wrote into the module's variables of the same
    // names; an entry whose name the module no longer has, or that it no
    // longer keeps, is passed over. False when the stream cannot be passed
    // over.
    static bool ReadGlobals(qlr::SerializeInputAdapter& in, qlr::ScriptModule* module);

    // One "EXPT" block for each expert the module's kept globals hold (each
    // once), so that the references WriteGlobals wrote find their objects.
    static void WriteGlobalExperts(qlr::SerializeOutputAdapter& out, qlr::ScriptModule* module);

    // The one handler.
    static SaveGame& Get();
};
