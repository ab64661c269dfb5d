/*
 * Keeps one hint window and one timer in a state that the free functions share. Showing a hint
 * makes the window if needed, asks it for a size, moves that rectangle below the pointer and
 * starts the timer, whose timeout hides the window again. Hiding keeps the window for the next
 * hint; choosing another class destroys it.
 */
#include "platform/vcl/HintWindow.h"
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// As long as a hint stays up untouched, and how far below the pointer it stands.
constexpr int kHintHidePauseMs = 2500;
constexpr int kCursorHeight = 20;

struct THintState {
  THintWindowClass make;
  std::unique_ptr<THintWindow> window;
  QTimer hide;
};

// Made on first use and never deleted, so no static destructor touches the widget or timer after
// the application object has gone.
THintState& State() {
  static THintState* state = [] {
    auto* s = new THintState;
    s->hide.setSingleShot(true);
    QObject::connect(&s->hide, &QTimer::timeout, [] { HideApplicationHint(); });
    return s;
  }();
  return *state;
}

}  // namespace

THintWindow::THintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void THintWindow::ActivateHint(QRect rect, const QString& hint) {
  FCaption = hint;
  setGeometry(rect);
  show();
  raise();
  update();
}

QRect THintWindow::CalcHintRect(int maxWidth, const QString& hint) {
  QRect r = fontMetrics().boundingRect(QRect(0, 0, maxWidth, 0), Qt::TextWordWrap, hint);
  // Paint starts the text 2 pixels in, so the window must exceed the text: 100 by 15 becomes 106
  // by 17.
  return QRect(0, 0, r.width() + 6, r.height() + 2);
}

void THintWindow::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  Paint(dc);
}

void THintWindow::Paint(QPainter& dc) {
  dc.fillRect(rect(), palette().color(QPalette::ToolTipBase));
  dc.setPen(palette().color(QPalette::ToolTipText));
  dc.drawText(rect().adjusted(2, 2, 0, 0), Qt::TextWordWrap, FCaption);
  // A one-pixel outline extends one pixel past the given width and height; shrinking by one keeps
  // it inside the window.
  dc.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SetHintWindowClass(THintWindowClass make) {
  THintState& s = State();
  s.window.reset();
  s.make = std::move(make);
}

void ShowApplicationHint(QPoint cursor, const QString& hint) {
  if (hint.isEmpty()) return HideApplicationHint();
  THintState& s = State();
  if (!s.window) s.window = s.make ? s.make() : std::make_unique<THintWindow>();
  if (!s.window) return;
  QScreen* screen = QGuiApplication::screenAt(cursor);
  // A point outside every screen gives null here.
  if (!screen) screen = QGuiApplication::primaryScreen();
  const int maxWidth = screen ? screen->geometry().width() : 800;
  QRect r = s.window->CalcHintRect(maxWidth, hint);
  r.moveTo(cursor.x(), cursor.y() + kCursorHeight);
  s.window->ActivateHint(r, hint);
  // Starting a running timer restarts it, so each hint gets its full time.
  s.hide.start(kHintHidePauseMs);
}

void HideApplicationHint() {
  THintState& s = State();
  s.hide.stop();
  if (s.window) s.window->hide();
}

THintWindow* ApplicationHintWindow() {
  THintState& s = State();
  return s.window && s.window->isVisible() ? s.window.get() : nullptr;
}
