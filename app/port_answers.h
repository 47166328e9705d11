#pragma once
// The window's answers to the kernel's ports, done at once or, while a text from outside
// runs and the ports' table marks the port for the loop's pass, once when the loop comes
// round. Such a text calls them at each step without returning to the loop; nobody sees an
// answer the next replaces before then.
#include <functional>

#include "base/window_ports.h"

// Whether the port's answer waits for the loop's pass now.
bool PortAnswerWaits(WindowPort port);
// Does `answer` now, or, while it waits, once when the loop comes round however many times it
// is asked meanwhile: the answer reads the state then (what the calls asked is kept by their
// caller for it to read), never what one call captured.
void AnswerPort(WindowPort port, std::function<void()> answer);
