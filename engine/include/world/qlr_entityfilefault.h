// Why the read of an entity file fell short: the file could not be had, its
// text is no entity file, it names a class nobody knows, it ends inside an
// entity or a group, or something else in it cannot be read. A text that
// ends inside an entity's body still reads (the entity keeps no keys), so
// that fault comes with data; the others come without.
#pragma once

namespace qlr {

enum class EntityFileFault {
    NONE,          // the whole text was read
    MISSING,       // no such file
    CANNOT_READ,   // the file is there but cannot be loaded
    NOT_ENTITY,    // its first item is neither "$ent", "$grp" nor an XML trailer
    UNKNOWN_CLASS, // an entity or group names neither a definition nor a template
    ENDS_EARLY,    // the text ends inside an entity or a group
    UNREADABLE,    // any other fault of the text (or memory refused a source)
};

} // namespace qlr
