// One saved game as the game knows it, and its header record in the save
// file: the slot type, the title shown in the list, the file name (without
// the folder prefix and the ".save" extension), the record version, the
// character-mode flag and the local time the save was made. A record is
// invalid until its header was read or its save written.
//
// A save file is one stream of the engine's serialisation adapter with the
// code "SCVH", version 3 and flags 1: the header record, the screenshot's
// length as an unsigned 32-bit value, the raw picture file, then the game's
// content.
#pragma once

#include <string>

#include "core/qlr_serialize.h"
#include "files/qlr_datetime.h"

enum SaveType : int {
    SAVE_AUTO_START = 0,
    SAVE_AUTO = 1,
    SAVE_USER = 2,
    SAVE_MAIN = 3,
    SAVE_QUICK = 4,
    SAVE_DEBUG = 5,
};

// The adapter writes its code from the most significant byte down: the file
// begins with the characters "SCVH".
inline constexpr qlr::uint SAVE_FILE_CODE = qlr::MakeTypeCode('H', 'V', 'C', 'S');
inline constexpr unsigned short SAVE_FILE_VERSION = 3;
inline constexpr unsigned short SAVE_FILE_FLAGS = 1;
// The version this program writes into every header record.
inline constexpr qlr::uint SAVE_RECORD_VERSION = 666;

// The slot word of a type ("quick" outside 0 to 5), its text key, the type
// of a slot word (4 for a word that names none) and whether the type is
// listed (0 to 3).
const char* GetSlotName(int type);
const char* GetSaveTypeText(int type);
int GetSaveTypeFromSlot(const char* slot);
bool IsListedType(int type);
// "campaign" while the second campaign runs, else "strategy".
const char* GetNamePrefix(bool secondCampaign);

class SaveInfo {
public:
    // The current time, empty strings, version 0, type 5, invalid.
    SaveInfo();
    SaveInfo(const std::string& title, const qlr::SDateTime& time, int type, qlr::uint version,
             const std::string& fileName, bool characterMode);

    void Write(qlr::SerializeOutputAdapter& out) const;
    // False, the record unchanged, when the record cannot be read whole.
    bool Read(qlr::SerializeInputAdapter& in);

    bool IsAutosave() const { return type == SAVE_AUTO_START || type == SAVE_AUTO; }
    // The texts shown in the list against the local time now: the time
    // "hh:mm:ss"; the date as a key ("#save_date_today", "#save_date_
    // yesterday", the weekday's key up to a week back) or "dd/mm/yyyy" for
    // older saves and saves dated in the future.
    void FormatDate(std::string& date, std::string& timeText) const;
    void FormatDate(const qlr::SDateTime& now, std::string& date, std::string& timeText) const;

    std::string title;
    qlr::SDateTime time;
    std::string fileName;
    qlr::uint version = 0;
    int id = 0;
    int type = SAVE_DEBUG;
    bool characterMode = false;
    bool invalid = true;
};
