#pragma once
// An unexpected modal window fails the test that is running, at once, with
// the window's text, and is closed so the test goes on instead of waiting
// for a click that never comes. A test that expects one announces it.

#include <QObject>

namespace kelt::test {

// While one lives, the modal windows of the present test are its own: it
// answers them itself.
class TModalExpected {
public:
    TModalExpected();
    ~TModalExpected();
    TModalExpected(const TModalExpected&) = delete;
    TModalExpected& operator=(const TModalExpected&) = delete;

private:
    const void* test_;
};

// The same for as long as owner lives (the timer that answers the window);
// an owner still alive when its test ends is deleted then.
void ExpectModalWhile(QObject* owner);

// Installed once by the Qt test main.
void InstallModalWatch();

} // namespace kelt::test
