#pragma once
// The window frame of the program's windows: taking off the title bar and the
// sizing border.

class QWidget;

namespace WindowFrame {

// Flips the title bar and the sizing border of `window`: its style is read,
// exclusive-ored with 0x00C40000 and written back, and the frame is redrawn.
// On a window made with both, as the main window is, this removes them.
void ToggleFrame(QWidget* window);

} // namespace WindowFrame
