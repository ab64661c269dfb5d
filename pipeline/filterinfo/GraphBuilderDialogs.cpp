#include "pipeline/filterinfo/GraphBuilderDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QThread>
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/filterinfo/FilterLink.h"
#include "platform/vcl/MessageBox.h"

namespace {

// Runs f on the main thread and waits; directly when already there or without an application.
template <class F>
void onMainThread(F&& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    f();
    return;
  }
  QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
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
  CustomGraphFilterInfoDialog = &filterInfoDialog;
  CustomGraphAskYesNo = &askYesNo;
  CustomGraphCreateVMRFilter = &createVMR7;
}
