// Texts in the options window and the tool windows are shown whole, in Korean and in English:
// a caption that does not fit its control, or a control cut off by the page around it, is a text
// the user cannot read.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QStyle>
#include <QTreeWidget>
#include "controls/dialogs/AVReSync.h"
#include "controls/dialogs/AutoSkip.h"
#include "controls/dialogs/BookmarkEdit.h"
#include "controls/dialogs/EqulizerPreset.h"
#include "controls/dialogs/PlayPosition.h"
#include "controls/dialogs/PromptShutDown.h"
#include "controls/dialogs/RepeatMag.h"
#include "controls/dialogs/StrInput.h"
#include "options/ConfigForm.h"
#include "options/OptionPage.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {

// The part of w that its ancestors up to its window leave visible, in w's coordinates; a
// scroll area's content counts as visible, since the user can scroll to it (a page that needs
// the sideways scroll is caught by WiderThanItsHost).
QRect VisiblePart(const QWidget* w) {
  const QWidget* window = w->window();
  QRect visible(w->mapTo(window, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
    if (qobject_cast<const QScrollArea*>(p->parentWidget())) break;  // p is a viewport
    visible &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
  }
  return visible;
}

// The width a control needs to show its caption whole, or 0 for one that shows no caption.
int NeededWidth(const QWidget* w) {
  const QFontMetrics fm(w->font());
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText || !l->pixmap().isNull()) return 0;
    return l->sizeHint().width();
  }
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    auto* b = static_cast<const QAbstractButton*>(w);
    return b->text().isEmpty() ? 0 : b->sizeHint().width();
  }
  if (auto* b = qobject_cast<const QPushButton*>(w)) {
    if (b->text().isEmpty()) return 0;
    QString text = b->text();
    return fm.horizontalAdvance(text.remove(u'&')) + 6;
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    QString title = g->title();
    return title.isEmpty() ? 0 : fm.horizontalAdvance(title.remove(u'&')) + 12;
  }
  return 0;
}

QString Caption(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  return {};
}

// Every shown caption of the window that is cut off, as "where: text (needs N, shows M)".
void ClippedTexts(QWidget* window, const QString& where, QStringList& out) {
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || w->window() != window) continue;
    const int needed = NeededWidth(w);
    if (needed <= 0) continue;
    const int shown = VisiblePart(w).width();
    if (shown + 1 < needed || VisiblePart(w).height() + 1 < std::min(w->height(), w->sizeHint().height()))
      out << QStringLiteral("%1 %2: %3 (needs %4, shows %5)").arg(where, w->objectName(), Caption(w)).arg(needed).arg(shown);
  }
}

// A page whose scroll area has to scroll sideways: its right part is cut off by the window's page
// host. Named with the controls that reach past the host's right edge.
void WiderThanItsHost(QWidget* page, const QString& where, QStringList& out) {
  for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
    if (!area->isVisibleTo(page->window()) || !area->widget() || area->horizontalScrollBar()->maximum() <= 0) continue;
    const int right = area->viewport()->width();
    QStringList past;
    for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
      const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w);
      if (control && w->isVisibleTo(area) && w->mapTo(area->widget(), QPoint(w->width(), 0)).x() > right)
        past << w->objectName();
    }
    out << QStringLiteral("%1: %2 wide in %3 (%4)").arg(where).arg(area->widget()->width()).arg(right).arg(past.join(u' '));
  }
}

class TextsFitTest : public PlaybackTest {
 protected:
  void UseLanguage(const QString& file) {
    SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin"));
    {
      TOptionAreaKey key;
      ASSERT_TRUE(key.Open(true));
      key.WriteString(QStringLiteral("LanguageIniName"), file);
    }
    delete MainForm;
    MainForm = new TMainForm();
    PlayListForm->SetHost(MainForm);
    MainForm->show();
  }
  // Every page of the options window and every tab of each page.
  QStringList OptionPages() {
    QStringList clipped;
    MainForm->MenuItem(QStringLiteral("ConfigMenu"))->Click();
    TConfigForm* form = ConfigFormInstance;
    EXPECT_NE(form, nullptr);
    if (!form) return clipped;
    QCoreApplication::processEvents();
    // The page tree's names, every branch open; one wider than the tree scrolls to.
    form->TreeView4->expandAll();
    QCoreApplication::processEvents();
    const QFontMetrics fm(form->TreeView4->font());
    for (int i = 0; QTreeWidgetItem* node = form->NodeAt(i); ++i) {
      const int needed = fm.horizontalAdvance(node->text(0)) + 2 * form->TreeView4->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
      const int shown = form->TreeView4->visualItemRect(node).width();
      if (shown < needed) clipped << QStringLiteral("tree: %1 (needs %2, shows %3)").arg(node->text(0)).arg(needed).arg(shown);
    }
    for (int i = 0; QTreeWidgetItem* node = form->NodeAt(i); ++i) {
      form->TreeView4->setCurrentItem(node);
      QCoreApplication::processEvents();
      if (!form->BaseConfig) continue;
      for (QTabWidget* tabs : form->BaseConfig->findChildren<QTabWidget*>()) {
        for (int t = 0; t < tabs->count(); ++t) {
          tabs->setCurrentIndex(t);
          QCoreApplication::processEvents();
          ClippedTexts(form, node->text(0) + u'/' + tabs->tabText(t), clipped);
          WiderThanItsHost(form->BaseConfig, node->text(0) + u'/' + tabs->tabText(t), clipped);
        }
      }
    }
    form->close();
    QCoreApplication::processEvents();
    clipped.removeDuplicates();
    return clipped;
  }
  QStringList ToolWindows() {
    QStringList clipped;
    MainForm->ShowRepeatWindow();
    QCoreApplication::processEvents();
    if (RepeatMagForm) {
      ClippedTexts(RepeatMagForm, QStringLiteral("A-B"), clipped);
      RepeatMagForm->close();
    }
    const std::vector<QWidget*> windows{new TAVResyncForm(MainForm, [] { return 0; }, [](int) {}),
                                        new TAutoSkipForm(MainForm),
                                        new TBookmarkEditForm(MainForm),
                                        new TPlayPositionForm(MainForm),
                                        new TPromptShutSystemForm(MainForm),
                                        new TStrInputForm(MainForm),
                                        new TEqulizerPresetForm(MainForm, 0)};
    for (QWidget* w : windows) {
      w->show();
      QCoreApplication::processEvents();
      ClippedTexts(w, w->objectName(), clipped);
      w->hide();
      delete w;
    }
    return clipped;
  }
};

}  // namespace

TEST_F(TextsFitTest, OptionPagesAndToolWindowsShowTheirTextsWhole) {
  for (const QString& language : {QStringLiteral("English.ini"), QStringLiteral("")}) {
    UseLanguage(language);
    const QStringList clipped = OptionPages() + ToolWindows();
    EXPECT_TRUE(clipped.isEmpty()) << language.toStdString() << ": " << clipped.size() << "\n"
                                   << clipped.join(u'\n').toStdString();
  }
}
