// A test's own answer to a face of services for the guard's life: chosen
// over what the program chose as it started, which is chosen again when the
// guard goes, however the test ends.
#pragma once

template <class Face>
class ChosenForTest {
public:
    explicit ChosenForTest(Face& services) : m_previous(&Face::Get()) { Face::Choose(&services); }
    ~ChosenForTest() { Face::Choose(m_previous); }
    ChosenForTest(const ChosenForTest&) = delete;
    ChosenForTest& operator=(const ChosenForTest&) = delete;

private:
    Face* m_previous;
};
