#pragma once
// What the test program itself keeps from going wrong, whatever a test does; installed by
// the test programs' main() after the application is made:
// - a window shown is closed by the test that showed it: a test that ends with a window of
//   its own still shown fails, and the window is hidden (on the offscreen platform a
//   window left shown takes the mouse of every later test's window under it);
// - no test waits for ever on a modal window: a modal window (a dialog run by exec(), a
//   message box, the kit's runner without a script, a wait window) that has the event loop
//   waiting with nothing to do for kModalWaitBoundMs in all fails the test and is closed;
//   work that goes on under a progress window lets events through without waiting and is
//   not counted;
// - a child made by fork() never runs the tests: a child that comes back to the test
//   runner (a failure reported in it, or its test ending) ends at once with
//   kEscapedChildExitCode, which its parent sees, instead of running the rest of the
//   program's tests as a second copy.
inline constexpr int kModalWaitBoundMs = 20000;
inline constexpr int kEscapedChildExitCode = 125;

// Installs the guards; call once, after the QApplication and InitGoogleTest.
void InstallTestGuards();

// Sets how long a modal window may wait (the tests of the guard itself); returns the bound
// it replaces.
int SetModalWaitBoundMs(int ms);
