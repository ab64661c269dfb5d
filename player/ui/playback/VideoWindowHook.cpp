// The renderer's window over the video panel shows the panel's cursor: its own class cursor
// would keep an arrow where the panel hides the cursor or shows the skin's.
#include <QEvent>
#include "controls/OutlineText.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"

namespace {

class TVideoWindowHook : public QObject {
 public:
  TVideoWindowHook(QWidget* window, QWidget* panel) : QObject(window), FWindow(window), FPanel(panel) {
    window->installEventFilter(this);
    panel->installEventFilter(this);
    apply();
  }
  ~TVideoWindowHook() override {
    if (FPanel) FPanel->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::CursorChange && !FApplying) apply();
    return QObject::eventFilter(watched, event);
  }

 private:
  void apply() {
    if (!FWindow || !FPanel) return;
    FApplying = true;
    FWindow->setCursor(FPanel->cursor());
    FApplying = false;
  }

  QPointer<QWidget> FWindow, FPanel;
  bool FApplying = false;
};

}  // namespace

void TMainForm::HookVideoWindow() {
  if (FOldWndProc || !MainPanel) return;
  // The first child window of the panel that is not the outline message.
  for (QObject* child : MainPanel->children()) {
    auto* window = qobject_cast<QWidget*>(child);
    if (!window || window == static_cast<QWidget*>(OutlineTextMsg.data())) continue;
    FOldWndHan = window;
    FOldWndProc = new TVideoWindowHook(window, MainPanel);
    return;
  }
}

void TMainForm::UnhookVideoWindow() {
  delete FOldWndProc.data();
  FOldWndProc = nullptr;
  FOldWndHan = nullptr;
}
