// The options window, offscreen: each page made, filled from the store and shown, beside the
// same widgets made by plain Qt code and filled from QSettings; and the walk through all nodes
// of the window's tree. Medians of 20 runs. Targets: each page under 150 ms, the walk under
// 3 s, at most twice the plain widgets' time.
//
//   zuv_bench_options_window [--runs N]
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "options/ConfigForm.h"
#include "options/tests/ConfigTestSupport.h"
#include "options/ConfigPages.h"
#include "options/OptionPage.h"
#include "options/pages/OptionPages.h"
#include "platform/win32/Program.h"

namespace {


// Works on a copy. With the default 20 runs it returns the 11th smallest time, and 0 for an empty
// list.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The page's controls, kind by kind, as a plain window made of them would hold them.
struct TShape {
  // treeRows and tabs are sums over all trees and tab widgets of the page, and comboItems over all
  // its combo boxes, so the split between individual widgets is not kept.
  int checks = 0, combos = 0, comboItems = 0, spins = 0, sliders = 0, edits = 0, labels = 0, buttons = 0, treeRows = 0;
  int tabs = 0, groups = 0;
};

TShape ShapeOf(QWidget* page) {
  TShape s;
  // findChildren goes down through all levels, so controls nested in tabs and groups are counted
  // too.
  for (QWidget* w : page->findChildren<QWidget*>()) {
    // The order of the tests matters: a QCheckBox is also a QAbstractButton, so it has to be
    // caught here or it would be counted as a plain button. The line edit inside an editable combo
    // box is passed over further down, as the combo brings its own.
    if (qobject_cast<QCheckBox*>(w)) ++s.checks;
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
      ++s.combos;
      s.comboItems += c->count();
    } else if (qobject_cast<QSpinBox*>(w)) ++s.spins;
    else if (qobject_cast<QSlider*>(w)) ++s.sliders;
    else if (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())) ++s.edits;
    else if (qobject_cast<QLabel*>(w)) ++s.labels;
    else if (qobject_cast<QAbstractButton*>(w)) ++s.buttons;
    else if (auto* t = qobject_cast<QTreeWidget*>(w)) s.treeRows += t->topLevelItemCount();
    else if (auto* t = qobject_cast<QTabWidget*>(w)) s.tabs += t->count();
    else if (qobject_cast<QGroupBox*>(w)) ++s.groups;
  }
  return s;
}

// The same widgets by plain Qt code, each value read from QSettings.
void PlainPage(const TShape& s, QSettings& settings) {
  // The page lives on the stack and owns the other widgets through their parents, so leaving the
  // function destroys them all. That falls within the caller's timing, just as the program's page
  // is destroyed within its own.
  QWidget page;
  auto* outer = new QVBoxLayout(&page);
  auto* scroll = new QScrollArea(&page);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
  auto* tabs = new QTabWidget(scroll);
  scroll->setWidget(tabs);
  auto* body = new QWidget(tabs);
  tabs->addTab(body, QStringLiteral("tab"));
  // Counts from 1 because the first tab, which holds the controls, is already there. A page
  // without tabs therefore still gets one.
  for (int i = 1; i < s.tabs; ++i) tabs->addTab(new QWidget(tabs), QStringLiteral("tab"));
  auto* v = new QVBoxLayout(body);
  for (int i = 0; i < s.groups; ++i) v->addWidget(new QGroupBox(QStringLiteral("group"), body));
  QWidget& pageRef = *body;
  int n = 0;
  // Numbers the values in the order they are asked for: with 4 check boxes, these read v0 to v3
  // and the first combo box reads v4.
  auto key = [&] { return QStringLiteral("v%1").arg(n++); };
  for (int i = 0; i < s.checks; ++i) {
    auto* b = new QCheckBox(QStringLiteral("check"), &pageRef);
    b->setChecked(settings.value(key(), false).toBool());
    v->addWidget(b);
  }
  // The items are shared out evenly and the remainder dropped: 3 combo boxes with 20 items in all
  // get 6 each. The test avoids a division by zero on pages without combo boxes.
  const int itemsEach = s.combos ? s.comboItems / s.combos : 0;
  for (int i = 0; i < s.combos; ++i) {
    auto* c = new QComboBox(&pageRef);
    for (int j = 0; j < itemsEach; ++j) c->addItem(QStringLiteral("item %1").arg(j));
    // Keeps a stored index within the list. For an empty combo box the limit is -1, which Qt takes
    // as no selection.
    c->setCurrentIndex(std::min(settings.value(key(), 0).toInt(), c->count() - 1));
    v->addWidget(c);
  }
  for (int i = 0; i < s.spins; ++i) {
    auto* b = new QSpinBox(&pageRef);
    b->setRange(0, 100000);
    b->setValue(settings.value(key(), 10).toInt());
    v->addWidget(b);
  }
  for (int i = 0; i < s.sliders; ++i) {
    auto* b = new QSlider(Qt::Horizontal, &pageRef);
    b->setValue(settings.value(key(), 10).toInt());
    v->addWidget(b);
  }
  for (int i = 0; i < s.edits; ++i) v->addWidget(new QLineEdit(settings.value(key(), QString()).toString(), &pageRef));
  for (int i = 0; i < s.labels; ++i) v->addWidget(new QLabel(QStringLiteral("label"), &pageRef));
  if (s.treeRows) {
    auto* t = new QTreeWidget(&pageRef);
    // Constructing the item with the tree as parent appends it and hands it over to the tree.
    for (int i = 0; i < s.treeRows; ++i) new QTreeWidgetItem(t, {settings.value(key(), QStringLiteral("row")).toString()});
    v->addWidget(t);
  }
  page.show();
  // Showing a widget only queues part of its work; handling the events here brings layout and
  // painting into the measured time.
  QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
  // The final 0 keeps a platform already set in the environment, so the run can be moved to a real
  // display. The three folders below are overwritten regardless, so the settings stay inside the
  // temporary directory.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir dir;
  setenv("ZUV_CONFIG_HOME", (dir.path() + "/config").toUtf8().constData(), 1);
  setenv("XDG_CONFIG_HOME", (dir.path() + "/xdg").toUtf8().constData(), 1);
  setenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8().constData(), 1);
  QApplication app(argc, argv);
  QDir().mkpath(dir.path() + "/program/");
  SetProgramFolder(dir.path() + "/program/");
  InitializeZuvRegistry();
  CreateSettingsStore();
  InitializeOptionVariables();
  // Has to come before the loop below, which asks CreateConfigPage for pages by their id.
  RegisterOptionPages();
  QSettings plain(dir.path() + "/plain.ini", QSettings::IniFormat);
  TTestConfigHost host;

  std::printf("%-28s %10s %10s %7s\n", "page", "ours ms", "plain ms", "ratio");
  double worst = 0, worstRatio = 0;
  for (const TConfigNode& node : ConfigTree()) {
    // Made once untimed, to take the shape for the plain page; this also keeps one-time costs of a
    // first construction out of the samples. Nodes for which no page is made are skipped.
    std::unique_ptr<TBaseConfigForm> probe(CreateConfigPage(node.pageId, nullptr, &host));
    if (!probe) continue;
    probe->show();
    const TShape shape = ShapeOf(probe.get());
    probe.reset();
    std::vector<double> ours, theirs;
    for (int r = 0; r < runs; ++r) {
      QElapsedTimer t;
      t.start();
      {
        // The inner block destroys the page before the clock is read, so construction, filling,
        // display and destruction are all counted.
        std::unique_ptr<TBaseConfigForm> page(CreateConfigPage(node.pageId, nullptr, &host));
        page->show();
        QCoreApplication::processEvents();
      }
      ours.push_back(Ms(t));
      t.restart();
      PlainPage(shape, plain);
      theirs.push_back(Ms(t));
    }
    const double o = Median(ours), p = Median(theirs);
    worst = std::max(worst, o);
    // A plain time of 0 counts as ratio 0 instead of dividing by it.
    worstRatio = std::max(worstRatio, p > 0 ? o / p : 0);
    std::printf("%-28s %10.2f %10.2f %7.2f\n", node.pageClass, o, p, p > 0 ? o / p : 0.0);
  }

  std::vector<double> walks;
  for (int r = 0; r < runs; ++r) {
    auto* form = new TConfigForm(nullptr, &host);
    form->show();
    QCoreApplication::processEvents();
    // Started after the form is shown and its events handled, so the walk covers only moving
    // between nodes. The form is new in each run, so no page is left over from the run before.
    QElapsedTimer t;
    t.start();
    // NodeAt returns null past the last node, which ends the walk.
    for (int i = 0; QTreeWidgetItem* node = form->NodeAt(i); ++i) {
      form->TreeView4->setCurrentItem(node);
      // Handled after each step, so that a node's page is laid out and painted before the next is
      // selected, instead of all the updates merging at the end.
      QCoreApplication::processEvents();
    }
    walks.push_back(Ms(t));
    form->close();
    delete form;
  }
  const double walk = Median(walks);
  std::printf("\nwalk of every node: %.1f ms (target under 3000)\n", walk);
  std::printf("slowest page: %.2f ms (target under 150); largest ratio to plain Qt: %.2f (target at most 2)\n", worst,
              worstRatio);
  return 0;
}
