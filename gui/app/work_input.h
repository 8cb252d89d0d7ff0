// Events during long work (recording, copying, image writing): the window repaints and its
// timers run, a control marked live (a Cancel that stops the work) takes input, and every other
// click or key is thrown away. Queued input would otherwise run after the work ends (a second
// Start after a recording) or, delivered inside the work, start a nested one.
#pragma once

class QWidget;

namespace dwgui {

// Delivers the pending events with user input to other controls than the live ones discarded.
void PumpWorkEvents();
// Lets `control` (and what it holds) take input while work pumps events.
void MarkLiveDuringWork(QWidget* control);
// Lets Escape reach `window` while work pumps events (where Escape stops the work).
void MarkEscapeLiveDuringWork(QWidget* window);

}  // namespace dwgui
