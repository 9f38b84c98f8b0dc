#pragma once
// The program's window procedures shared by its windows.

class QWidget;

namespace Module1 {

// Flips the title bar and the sizing border of `window`: its style is read,
// exclusive-ored with 0x00C40000 and written back, and the frame is redrawn.
// On a window made with both, as the main window is, this removes them.
void ToggleFrame(QWidget* window);

} // namespace Module1
