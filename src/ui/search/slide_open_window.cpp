/*
 * Slides one window open at a time by growing its height from zero over ten 20 ms timer ticks
 * while its bottom edge stays put; the state lives in one static Slide that Tick advances and
 * EndSlide resets.
 */
#include "ui/search/slide_open_window.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace folia::ui {
namespace {

struct Slide {
    QPointer<QWidget> window;
    QPointer<QTimer> timer;
    QMetaObject::Connection tick;
    QRect full;
    int bottom = 0;
    int step = 0;
    int n = 0;
};

Slide& Current() {
    static Slide slide;
    return slide;
}

void EndSlide() {
    Slide& s = Current();
    if (s.timer) s.timer->stop();
    QObject::disconnect(s.tick);
    // Resetting to a fresh Slide drops the pointers, so a stray tick finds no window and only ends
    // again.
    s = Slide{};
}

void Tick() {
    Slide& s = Current();
    if (!s.window) {
        EndSlide();
        return;
    }
    ++s.n;
    if (s.n >= 10) {
        // The last step gives the full height exactly, whatever the rounding of the step.
        s.window->setGeometry(s.full);
        EndSlide();
        return;
    }
    s.window->setGeometry(s.full.left(), s.bottom - s.n * s.step, s.full.width(), s.n * s.step);
}

}  // namespace

void SlideOpenWindow(QWidget& window, QTimer& timer) {
    EndSlide();
    Slide& s = Current();
    s.window = &window;
    s.timer = &timer;
    s.full = window.geometry();
    s.bottom = s.full.top() + s.full.height();
    // Rounded to the nearest tenth: a height of 123 gives step 12, so tick 9 shows 108 pixels and
    // tick 10 the full 123.
    s.step = (s.full.height() + 5) / 10;
    s.n = 0;
    window.setGeometry(s.full.left(), s.bottom, s.full.width(), 0);
    timer.setInterval(20);
    // With the window as context, the connection is dropped if the window is destroyed first.
    s.tick = QObject::connect(&timer, &QTimer::timeout, &window, &Tick);
    timer.start();
    window.show();
}

}  // namespace folia::ui
