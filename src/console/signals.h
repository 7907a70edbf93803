#pragma once
// The signals of the process and what their handlers share with the console
// on the standard streams (terminal.cpp): the bytes and settings that give
// the terminal back from a handler, and the news the console acts on.
#include <string_view>

namespace pellux {

class Keyboard;

namespace signals {

// What gives the terminal back (restoreBytes to standard output, the
// keyboard's saved settings) and what sets it up again after a stop (the
// keyboard's single-key settings); the terminal counts as the console's.
void arm(std::string_view restoreBytes, const Keyboard* keyboard);
// The restore bytes for a new window size; the bytes a continue in the
// foreground sends (the scrolling area, the hidden cursor).
void rearmBytes(std::string_view restoreBytes);
void rearmSetup(std::string_view setupBytes);
void disarm();

// The process group has the terminal (or it cannot be told).
bool inForeground();
// A stop signal came.
bool stopping();
// A continue or a resize waits to be answered.
bool news();
// True once after a continue; `stopped` tells whether the process had
// been stopped (Ctrl-Z) before it.
bool takeContinued(bool& stopped);
// The terminal has the console's settings (not given back by a stop, or
// set up again by the continue in the foreground).
bool terminalOurs();
void terminalTakenAgain();
// True once after the window changed size.
bool takeResized();

}  // namespace signals
}  // namespace pellux
