// The main menu, in process and offscreen: a full rebuild and the pop-up's Qt menu of the whole
// tree (about 790 items) beside building the same tree directly as QMenu and QAction objects, in
// the same run; and a key press through the shortcut handler to its item. Targets: rebuild and
// pop-up at most 1.5 x the plain Qt build; a key press at most 20 us median. Run by hand.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "player/ProgramModules.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/PlayListForm.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct TPlain {
  QString caption;
  int depth;
  bool checked, sub;
};

void Flatten(TMenuItem& menu, int depth, std::vector<TPlain>& out) {
  for (int i = 0; i < menu.Count(); ++i) {
    TMenuItem* item = menu.Items(i);
    out.push_back({item->Caption, depth, item->Checked, item->Count() > 0});
    Flatten(*item, depth + 1, out);
  }
}

// The same shape built straight from captions.
void BuildPlain(QMenu& root, const std::vector<TPlain>& items) {
  std::vector<QMenu*> stack{&root};
  for (const TPlain& p : items) {
    stack.resize(std::size_t(p.depth) + 1);
    QMenu* parent = stack.back();
    if (p.sub) {
      stack.push_back(parent->addMenu(p.caption));
    } else if (p.caption == QStringLiteral("-")) {
      parent->addSeparator();
    } else {
      QAction* a = parent->addAction(p.caption);
      a->setCheckable(p.checked);
      a->setChecked(p.checked);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("ZUV_AUDIO_SINK", "null");
  QTemporaryDir home;
  qputenv("ZUV_CONFIG_HOME", home.path().toUtf8());
  QApplication app(argc, argv);
  SetProgramFolder(QStringLiteral(BENCH_BIN_DIR "/"));
  InitialiseProgramModules();
  MainForm = new TMainForm();
  PlayListForm = new TPlayListForm(MainForm);
  MainForm->show();
  QCoreApplication::processEvents();
  TPopupMenu& menu = MainForm->FMenus->MainMenu;
  std::vector<TPlain> plain;
  Flatten(menu.Items, 0, plain);
  constexpr int kRounds = 60;
  std::vector<double> ours, qt, rebuildOnly;
  for (int r = 0; r < kRounds; ++r) {
    QElapsedTimer t;
    t.start();
    MenuStateDirty = true;
    MainForm->MainMenuPopup(&menu);
    rebuildOnly.push_back(double(t.nsecsElapsed()) / 1e6);
    {
      QMenu root;
      FillQMenu(root, menu.Items, nullptr);
    }
    ours.push_back(double(t.nsecsElapsed()) / 1e6);
    t.restart();
    {
      QMenu root;
      BuildPlain(root, plain);
    }
    qt.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  const double a = Median(ours), b = Median(qt);
  std::printf("menu items: %zu (the rebuild alone %.2f ms median)\n", plain.size(), Median(rebuildOnly));
  std::printf("rebuild + pop-up menu: %.2f ms median; plain QMenu build: %.2f ms median; ratio %.2f (target <= 1.5)\n", a, b,
              b > 0 ? a / b : 0);
  // A key press to a deep item, its handler replaced by a counter.
  TMenuItem* target = MainForm->MenuItem(QStringLiteral("N307"));
  int clicks = 0;
  target->OnClick = [&](TMenuItem*) { ++clicks; };
  const TShortCut key = target->ShortCut;
  MainForm->FormShortCut(key, Qt::ControlModifier);  // the first refreshes the menu
  std::vector<double> presses;
  for (int i = 0; i < 20000; ++i) {
    QElapsedTimer t;
    t.start();
    MainForm->FLastMenuTick = MainForm->Tick();  // within 500 ms: no refresh
    MainForm->FormShortCut(key, Qt::ControlModifier);
    presses.push_back(double(t.nsecsElapsed()) / 1e3);
  }
  std::printf("key press to its item: %.2f us median over %d presses (target <= 20)\n", Median(presses), clicks);
  delete MainForm;
  MainForm = nullptr;
  delete PlayListForm;
  PlayListForm = nullptr;
  FinaliseProgramModules();
  return 0;
}
