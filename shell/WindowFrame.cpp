#include "shell/WindowFrame.h"

#include "shell/WindowsShim.h"

namespace WindowFrame {

namespace {

constexpr win::LONG kTitleBarAndSizingBorder = 0x00C40000;
constexpr unsigned kRedrawFrameOnly = win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_FRAMECHANGED; // 0x23

} // namespace

void ToggleFrame(QWidget* window)
{
    const win::LONG style = win::GetWindowLongA(window, win::GWL_STYLE);
    win::SetWindowLongA(window, win::GWL_STYLE, style ^ kTitleBarAndSizingBorder);
    win::SetWindowPos(window, nullptr, 0, 0, 0, 0, kRedrawFrameOnly);
}

} // namespace WindowFrame
