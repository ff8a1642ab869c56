// The radio: the message definitions the scripts set up (identifiers 0 to
// MaxMessageId, each with its kind, text and idle time) and the queue of
// announcements, kept in order until they are played. An announcement is a
// message, the unit it speaks of (NoUnit for none) and, for a composite one,
// the messages it is put together from. The queue holds at most MaxQueued
// announcements.
#pragma once

#include <deque>
#include <string>
#include <vector>

class RadioProtocol {
public:
    static constexpr unsigned MaxQueued = 64;
    static constexpr int MaxMessageId = 80;
    static constexpr int CannotLaunch = 54;
    static constexpr int StockpileSet = 61;
    // The composite message "units" that a multiple announcement plays.
    static constexpr int UnitsMessage = 3;
    // The most units a multiple announcement names.
    static constexpr unsigned MaxCompositeUnits = 10;
    // The unit of an announcement that speaks of none, and the value that
    // matches every message or unit.
    static constexpr int NoUnit = 82;
    static constexpr int Any = 83;
    // The kinds whose announcement replaces what has not started playing.
    static constexpr int KindSingle = 2;
    static constexpr int KindMultiple = 3;

    struct Definition {
        bool defined = false;
        int kind = 0;
        std::string text;
        float idle = 0.0f;
    };
    struct Announcement {
        int message = 0;
        int unit = NoUnit;
        // The messages of a composite announcement, in the order played.
        std::vector<int> parts;
    };

    // Defines message id. An id outside 0..MaxMessageId, or one already
    // defined (which keeps its first definition), is refused with one
    // line; an idle time below 0 (or none, NaN) is logged and taken as 0.
    bool DefineMessage(int kind, int id, const char* text, float idle);
    // Null for an id that is not defined.
    const Definition* GetDefinition(int id) const;

    // Queues message id once: an announcement of the same message (and unit)
    // already queued is not queued again. A message whose definition is of
    // the single or multiple kind first drops, from the back of the queue,
    // the announcements that have not started (all of it: an announcement
    // plays only once it is taken off).
    // False (with one line) when the queue is full.
    bool QueueMessage(int id);
    // The same for a message about a unit (the unit's radio name).
    bool QueueUnitMessage(int id, int unit);
    // Whether a queued announcement is of message a (or a is Any) about
    // unit b (or b is Any).
    bool ContainsAnnouncement(int a, int b) const;
    // Takes every queued announcement that matches a and b off the queue.
    void CancelAnnouncements(int a, int b);
    // Queues the composite "units" announcement of the units (up to
    // MaxCompositeUnits, in the queue's order) of the queued announcements
    // of message a, playing b, the units' names in descending order, and
    // the "units" message; a "units" announcement already queued is filled
    // again. False when no queued announcement is of a, or the queue is
    // full.
    bool CreateMultipleAnnouncement(int a, int b);

    // The next message to play, taken off the queue; -1 when none waits.
    int TakeNext();
    // The queued messages in order.
    std::deque<int> GetQueue() const;
    const std::deque<Announcement>& GetAnnouncements() const { return m_queue; }

private:
    bool Queue(int id, int unit, std::vector<int> parts);
    static bool Matches(const Announcement& announcement, int a, int b);

    Definition m_definitions[MaxMessageId + 1];
    std::deque<Announcement> m_queue;
};
