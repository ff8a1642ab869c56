// The UI manager's pointer controller: it holds the pointer shape the UI
// manager chose for the frame (18 no pointer, 0 the arrow), and it is what
// the strategic map's clicks go through. The session reads its state word
// (0 and 5 idle; any other state lets a click on an own unit select it; 4
// the move mode, in which a click on the map plans a move), its own pointer
// index, its follow flag (it follows the map cursor) and its press flag (set
// by its press step, cleared by its click step). The UI manager makes it
// through the game's parts and owns it.
#pragma once

class PointerController {
public:
    enum : int { StateIdle = 0, StateMove = 4 };
    enum : int { IndexArrow = 0, IndexNone = 18 };

    virtual ~PointerController() = default;

    // The shape the UI manager chose this frame, and the one held.
    virtual void SetShape(int shape) = 0;
    virtual int GetShape() const = 0;
    // The per-frame update while a pointer is shown, by the time slice in
    // seconds.
    virtual void Update(float timeSlice) = 0;

    virtual int GetState() const = 0;
    // The pointer its own mode shows (18 none, 0 the arrow).
    virtual int GetIndex() const = 0;
    virtual bool Follows() const = 0;
    virtual bool IsPressed() const = 0;

    // The press on the map that hit no marker: sets the press flag.
    virtual void Press() = 0;
    // The release after such a press: clears the press flag and answers
    // whether the controller took the click itself (then the session's map
    // click does not run).
    virtual bool Click() = 0;
    // Follows the map cursor (while the follow flag is set).
    virtual void Follow() = 0;
    // Back to its idle state as the map is left.
    virtual void Reset() = 0;

    // The answers of a controller that may be missing (null): without one
    // the state is idle, the index the arrow, and it takes no click. Its
    // click step runs only while its press flag is set.
    static int StateOf(const PointerController* pointer) { return pointer ? pointer->GetState() : StateIdle; }
    static int IndexOf(const PointerController* pointer) { return pointer ? pointer->GetIndex() : IndexArrow; }
    static bool TakesClick(PointerController* pointer) { return pointer && pointer->IsPressed() && pointer->Click(); }
};
