// The options window walked through every node, as a user pressing Down would: each page saves
// its defaults as it is left, and no list stores a missing selection (-1); and every page shows
// all of its controls at the window's default size, in English and in Korean: no control is cut
// at the page's edges, none is reached only by scrolling.
#include "options/tests/ConfigTestSupport.h"
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include "foundation/language/MessageTexts.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "integration/tests/XdgHome.h"
#include "options/ConfigForm.h"
#include "options/OptionPage.h"
#include "options/pages/OptionPages.h"
#include "platform/win32/registry/Registry.h"

namespace {

class OptionPagesWalkTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
    RegisterOptionPages();
  }
  void TearDown() override {
    InitializeMessageTexts();  // the built-in language again for the other tests
    SettingsTest::TearDown();
  }
  TXdgHome FHome;  // the association page must not reach the user's desktop
};

// What the user reads or works: not a part of another control (a list's viewport, a box's editor)
// and not a container.
bool IsControl(const QWidget* w, const QWidget* content) {
  for (const QWidget* p = w->parentWidget(); p && p != content; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QAbstractSpinBox*>(p))
      return false;
  if (auto* l = qobject_cast<const QLabel*>(w)) return !l->text().isEmpty() || !l->pixmap().isNull();
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
         qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabBar*>(w);
}

// The part of w that the widgets around it leave in view, in its window's coordinates.
QRect VisiblePart(const QWidget* w) {
  const QWidget* window = w->window();
  QRect visible(w->mapTo(window, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    visible &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
  return visible & window->rect();
}

// Each shown control of the page that the page's visible area does not hold whole: cut at an edge
// of the page, of the window's page host or of the window, or reached only by scrolling.
void ControlsOutside(TBaseConfigForm* page, const QString& where, QStringList& out) {
  auto* area = page->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(area && area->widget());
  for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page) || !IsControl(w, area->widget())) continue;
    const QRect whole(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    const QRect shown = VisiblePart(w);
    if (shown != whole)
      out << QStringLiteral("%1 %2 (%3) at %4,%5 %6x%7 shows %8,%9 %10x%11")
                 .arg(where, w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                 .arg(whole.x()).arg(whole.y()).arg(whole.width()).arg(whole.height())
                 .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height());
  }
}

// Shows the tab of every tab set that holds w.
void ShowTabsAround(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p))
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w)) tabs->setCurrentIndex(i);
}

// Every page of the window at its default size, every tab of each.
QStringList PagesOutside(TConfigHost& host) {
  QStringList out;
  auto* form = new TConfigForm(nullptr, &host);
  form->show();
  QCoreApplication::processEvents();
  for (int i = 0; QTreeWidgetItem* node = form->NodeAt(i); ++i) {
    form->TreeView4->setCurrentItem(node);
    QCoreApplication::processEvents();
    TBaseConfigForm* page = form->BaseConfig;
    if (!page) continue;
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
      ShowTabsAround(tabs);
      for (int t = 0; t < tabs->count(); ++t) {
        tabs->setCurrentIndex(t);
        QCoreApplication::processEvents();
        ControlsOutside(page, node->text(0) + u'/' + tabs->tabText(t), out);
      }
    }
    // Tab rows of their own (the subtitle slots) show their controls on every tab too.
    for (QTabBar* bar : page->findChildren<QTabBar*>()) {
      if (qobject_cast<QTabWidget*>(bar->parentWidget())) continue;
      ShowTabsAround(bar);
      for (int t = 0; t < bar->count(); ++t) {
        bar->setCurrentIndex(t);
        QCoreApplication::processEvents();
        ControlsOutside(page, node->text(0) + u'/' + bar->tabText(t), out);
      }
      bar->setCurrentIndex(0);
    }
  }
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  out.removeDuplicates();
  return out;
}


}  // namespace

TEST_F(OptionPagesWalkTest, EveryNodeLeftStoresItsPageWithoutMissingSelections) {
  TTestConfigHost host;
  auto* form = new TConfigForm(nullptr, &host);
  form->show();
  int nodes = 0;
  for (; QTreeWidgetItem* node = form->NodeAt(nodes); ++nodes) form->TreeView4->setCurrentItem(node);
  EXPECT_EQ(nodes, 60);
  form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  TStoreKeyBlock key(OptionAreaPath(), false);
  ASSERT_TRUE(key.Open());
  QStringList names;
  SettingsStore->GetValueNames(names);
  // Pages with lists and checks of their own saved something.
  for (const char* stored : {"PlayScreenSize", "CaptionDrawMode", "CaptionLineNum", "TimeDisplay", "WindowWidth", "CtrlMenuAlpha"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(stored))) << stored;
  for (const QString& name : names) {
    if (SettingsStore->GetDataType(name) == rdInteger) EXPECT_NE(SettingsStore->ReadInteger(name), -1) << name.toStdString();
  }
}

TEST_F(OptionPagesWalkTest, EveryControlOfEveryPageShowsAtTheDefaultSizeInEnglish) {
  TZuvMemIniFile file(QStringLiteral(ZUV_BINARY_DIR "/bin/Language/English.ini"), TEncoding::Unicode());
  ASSERT_TRUE(file.IsExist());
  LoadInternalMessages(file);
  TTranslatingHost host(file);
  const QStringList outside = PagesOutside(host);
  EXPECT_TRUE(outside.isEmpty()) << outside.size() << "\n" << outside.join(u'\n').toStdString();
}

TEST_F(OptionPagesWalkTest, EveryControlOfEveryPageShowsAtTheDefaultSizeInKorean) {
  TTestConfigHost host;
  const QStringList outside = PagesOutside(host);
  EXPECT_TRUE(outside.isEmpty()) << outside.size() << "\n" << outside.join(u'\n').toStdString();
}
