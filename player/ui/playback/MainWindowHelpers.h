#pragma once
// Small helpers of the main window: where the hint of a control shows, touch input and the
// tooltips' route.
#include <QRect>
#include <cstdint>

class QObject;
class QWidget;

// A hint near the monitor's right or bottom edge moves 80 pixels in.
QRect PlaceHintRect(QRect rect, const QRect& monitor);
// Touch input: a touch screen exists; one of them takes several points (set once, at the main
// window's creation, by DetectTouchInput).
extern bool TouchInputAvailable, MultiTouchDigitizer;
void DetectTouchInput();
// One pixel wider and back, then taller and back: the controls lay out again, nothing changes.
void NudgeControlSize(QWidget* control);
// Routes the Qt widgets' tooltips to the application's hint window.
QObject* CreateHintPlacement(QObject* parent);
