/*
 * Answers a message box in one of three ways, tried in this order: the installed handler, a modal
 * Qt box, or a line on standard error with the default button as the answer. The low four bits of
 * the type select the buttons and the next four the icon. A mutex guards the handler because boxes
 * may be requested from several threads.
 */
#include "platform/vcl/MessageBox.h"
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include <mutex>

namespace {
std::mutex handlerLock;
TMessageBoxHandler handler;

int defaultButton(UINT type) {
  const UINT buttons = type & 0xF;
  // MB_YESNO | MB_DEFBUTTON2 is 0x104: the low four bits give 4, the second-button bit is set, and
  // the answer is IDNO.
  const int second = (type & MB_DEFBUTTON2) != 0;
  switch (buttons) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE: return second ? IDRETRY : IDABORT;
    case MB_YESNOCANCEL: return second ? IDNO : IDYES;
    case MB_YESNO: return second ? IDNO : IDYES;
    case MB_RETRYCANCEL: return second ? IDCANCEL : IDRETRY;
    default: return IDOK;
  }
}

int showWithQt(const QString& text, const QString& caption, UINT type) {
  using B = QMessageBox::StandardButton;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
  }
  QMessageBox::StandardButtons buttons;
  switch (type & 0xF) {
    case MB_OKCANCEL: buttons = B::Ok | B::Cancel; break;
    case MB_ABORTRETRYIGNORE: buttons = B::Abort | B::Retry | B::Ignore; break;
    case MB_YESNOCANCEL: buttons = B::Yes | B::No | B::Cancel; break;
    case MB_YESNO: buttons = B::Yes | B::No; break;
    case MB_RETRYCANCEL: buttons = B::Retry | B::Cancel; break;
    default: buttons = B::Ok; break;
  }
  QMessageBox box(icon, caption, text, buttons);
  switch (box.exec()) {
    case B::Ok: return IDOK;
    case B::Cancel: return IDCANCEL;
    case B::Abort: return IDABORT;
    case B::Retry: return IDRETRY;
    case B::Ignore: return IDIGNORE;
    case B::Yes: return IDYES;
    case B::No: return IDNO;
    default: return IDCANCEL;
  }
}
}  // namespace

bool DialogsAreHeadless() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // The null test must stay first, since the thread test uses app.
  return !app || QThread::currentThread() != app->thread() || QGuiApplication::platformName() == QLatin1String("offscreen");
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler h) {
  std::lock_guard lock(handlerLock);
  // After the swap h holds the previous handler, which is returned.
  std::swap(handler, h);
  return h;
}

int MessageBoxW(HWND owner, const QString& text, const QString& caption, UINT type) {
  TMessageBoxHandler h;
  {
    // Only the copy is made under the lock. The handler runs after its release, so it may install
    // another handler or open a box itself without deadlocking.
    std::lock_guard lock(handlerLock);
    h = handler;
  }
  if (h) return h(owner, text, caption, type);
  if (!DialogsAreHeadless()) return showWithQt(text, caption, type);
  PrintHeadlessMessage(caption, text);
  return defaultButton(type);
}

void PrintHeadlessMessage(const QString& caption, const QString& text) {
  // The converted byte arrays live until the end of the statement, so their pointers are valid
  // throughout the call.
  std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}
