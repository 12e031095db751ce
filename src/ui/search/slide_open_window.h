#pragma once
// Shows a window by letting it grow from no height to its full height in ten steps of its timer
// (20 milliseconds apart), keeping its bottom edge, so that it unrolls upward to the position it
// was given. One window slides at a time: a new slide ends the one before.

class QTimer;
class QWidget;

namespace folia::ui {

void SlideOpenWindow(QWidget& window, QTimer& timer);

}  // namespace folia::ui
