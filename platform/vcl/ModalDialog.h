#pragma once
// A dialog the main window shows modally, which tests answer instead of the user.
#include <QDialog>
#include <functional>

template <class Form>
class TModalDialog : public QDialog {
 public:
  using QDialog::QDialog;
  using TModalHandler = std::function<int(Form&)>;
  // nullptr asks the user again.
  static void SetModalHandler(TModalHandler handler) { handlerSlot() = std::move(handler); }
  static bool HasModalHandler() { return bool(handlerSlot()); }
  // Shown modally in the middle of the owner (the main window's way of showing its dialogs).
  int ShowModalCentred() {
    if (QWidget* owner = parentWidget()) {
      const QRect area = owner->frameGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
    return ShowModal();
  }
  // 1 for OK, 2 for Cancel, or the result a button gave with done().
  int ShowModal() {
    if (handlerSlot()) return handlerSlot()(static_cast<Form&>(*this));
    const int result = exec();
    return result == QDialog::Accepted ? 1 : result == QDialog::Rejected ? 2 : result;
  }

 private:
  static TModalHandler& handlerSlot() {
    static TModalHandler handler;
    return handler;
  }
};
