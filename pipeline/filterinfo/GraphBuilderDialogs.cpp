#include "pipeline/filterinfo/GraphBuilderDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QThread>
#include <atomic>
#include <functional>
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/filterinfo/FilterLink.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {

// The questions go to the main thread as messages sent to a window of its own, so a main thread
// that waits for the build can answer them without running anything else of its queue.
constexpr UINT kRunCall = WM_USER + 1;
std::atomic<HWND> callWindow{nullptr};

LRESULT callWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kRunCall) return DefWindowProc(hwnd, msg, wParam, lParam);
  (*reinterpret_cast<const std::function<void()>*>(lParam))();
  return 1;
}

// Runs f on the main thread and waits; directly when already there or without an application.
template <class F>
void onMainThread(F&& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    f();
    return;
  }
  if (!callWindow || !IsWindow(callWindow)) {
    QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
    return;
  }
  const std::function<void()> call = std::forward<F>(f);
  SendMessage(callWindow.load(), kRunCall, 0, reinterpret_cast<LPARAM>(&call));
}

void filterInfoDialog(const TFilterInfoDialogRequest& request, TFilterInfoDialogAnswer& answer) {
  onMainThread([&] {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    TFilterLinkInfo form(QApplication::activeWindow());
    form.setWindowTitle(request.caption);
    if (request.highlightFirstLabel) form.Label1->setStyleSheet(QStringLiteral("color: red"));
    form.ShowFilter(request.filterName, request.clsid);
    form.exec();
    answer.ignoreFurther = form.CheckBox1->isChecked();
    answer.stopDebugMode = form.CheckBox2->isChecked();
  });
}

bool askYesNo(const QString& text, const QString& caption) {
  bool yes = false;
  onMainThread([&] { yes = MessageBoxW(nullptr, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES; });
  return yes;
}

ComPtr<IBaseFilter> createVMR7(bool mixing) {
  ComPtr<IBaseFilter> f;
  CreateVMRFilter(true, mixing, f.ReleaseAndGetAddressOf());
  return f;
}

}  // namespace

void InstallGraphBuilderDialogs() {
  QCoreApplication* app = QCoreApplication::instance();
  const bool onMain = app && QThread::currentThread() == app->thread();
  if (onMain && (!callWindow || !IsWindow(callWindow))) callWindow = CreateMessageWindow(&callWindowProc);
  CustomGraphFilterInfoDialog = &filterInfoDialog;
  CustomGraphAskYesNo = &askYesNo;
  CustomGraphCreateVMRFilter = &createVMR7;
}
