#include "ZeveDed/Shell/SaveInfo.h"

#include <cstdio>
#include <cstring>

namespace {

struct SlotRow {
    const char* word;
    const char* text;
};

constexpr SlotRow SLOTS[] = {
    {"auto1", "#save_type_auto_start"}, {"auto2", "#save_type_auto"}, {"user", "#save_type_user"},
    {"main", "#save_type_main"},        {"quick", "#save_type_quick"}, {"debug", "#save_type_debug"},
};

int g_nextId = 0;

// Days since 1 March of year 0 in the proleptic Gregorian calendar.
long DayNumber(int year, int month, int day)
{
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    return 365L * year + year / 4 - year / 100 + year / 400 + (153 * (month - 3) + 2) / 5 + day;
}

} // namespace

const char* GetSlotName(int type)
{
    return type >= 0 && type <= SAVE_DEBUG ? SLOTS[type].word : SLOTS[SAVE_QUICK].word;
}

const char* GetSaveTypeText(int type)
{
    return type >= 0 && type <= SAVE_DEBUG ? SLOTS[type].text : SLOTS[SAVE_QUICK].text;
}

int GetSaveTypeFromSlot(const char* slot)
{
    for (int type = 0; slot && type <= SAVE_DEBUG; ++type)
        if (std::strcmp(slot, SLOTS[type].word) == 0)
            return type;
    return SAVE_QUICK;
}

bool IsListedType(int type)
{
    return type >= SAVE_AUTO_START && type <= SAVE_MAIN;
}

const char* GetNamePrefix(bool secondCampaign)
{
    return secondCampaign ? "campaign" : "strategy";
}

SaveInfo::SaveInfo() : id(++g_nextId)
{
    time.SetCurrent();
}

SaveInfo::SaveInfo(const std::string& title_, const qlr::SDateTime& time_, int type_, qlr::uint version_,
                   const std::string& fileName_, bool characterMode_)
    : title(title_), time(time_), fileName(fileName_), version(version_), id(++g_nextId), type(type_),
      characterMode(characterMode_)
{
}

void SaveInfo::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteInt8(static_cast<signed char>(type));
    out.WriteString(title.c_str());
    out.WriteString(fileName.c_str());
    out.WriteUInt32(version);
    out.WriteBool(characterMode);
    time.Serialize(out);
}

bool SaveInfo::Read(qlr::SerializeInputAdapter& in)
{
    if (in.HasReadError())
        return false;
    const int readType = in.ReadInt8();
    const char* text = in.ReadString();
    const std::string readTitle = text ? text : "";
    text = in.ReadString();
    const std::string readName = text ? text : "";
    const qlr::uint readVersion = in.ReadUInt32();
    const bool readMode = in.ReadBool();
    qlr::SDateTime readTime;
    readTime.Serialize(in);
    if (in.HasReadError())
        return false;
    type = readType;
    title = readTitle;
    fileName = readName;
    version = readVersion;
    characterMode = readMode;
    time = readTime;
    return true;
}

void SaveInfo::FormatDate(std::string& date, std::string& timeText) const
{
    qlr::SDateTime now;
    now.SetCurrent();
    FormatDate(now, date, timeText);
}

void SaveInfo::FormatDate(const qlr::SDateTime& now, std::string& date, std::string& timeText) const
{
    static const char* const WEEKDAYS[] = {"#save_date_sunday",   "#save_date_moday",    "#save_date_tuesday",
                                           "#save_date_wednesday", "#save_date_thursday", "#save_date_friday",
                                           "#save_date_saturday"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    timeText = buffer;
    // Whole calendar days between the two dates, across month and year ends.
    const long days = DayNumber(now.year, now.month, now.day) - DayNumber(time.year, time.month, time.day);
    const bool future = time > now;
    if (!future && days == 0) {
        date = "#save_date_today";
        return;
    }
    if (!future && days == 1) {
        date = "#save_date_yesterday";
        return;
    }
    if (!future && days >= 2 && days <= 7 && time.dayOfWeek <= 6) {
        date = WEEKDAYS[time.dayOfWeek];
        return;
    }
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", time.day, time.month, time.year);
    date = buffer;
}
