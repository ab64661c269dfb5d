/*
 * Logs what each visible window shows as tab-separated lines, and logs it again only when that
 * changes. An application-wide event filter notes windows that are shown or painted, and a zero
 * timer gathers them until the event loop runs again. The flush then dumps each window with its
 * named children and compares the result with that window's last dump. Hiding a window forgets its
 * last dump, so showing it again logs it in full.
 */
#include "platform/vcl/FormsLog.h"
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// The warning threshold keeps debug output off by default; the filter is installed only when
// logging rules turn this category's debug level on.
Q_LOGGING_CATEGORY(lcForms, "rerudoza.forms", QtWarningMsg)

namespace {

QString Rect(const QRect& r) { return QStringLiteral("%1\t%2\t%3\t%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }
QString ScreenRect(const QWidget* w, const QRect& local) { return Rect(QRect(w->mapToGlobal(local.topLeft()), local.size())); }
// Tabs and line feeds separate fields and records in the output, so inside a text they become
// blanks: "a\r\nb" turns into "a b".
QString OneLine(QString text) { return text.replace(u'\n', u' ').replace(u'\t', u' ').remove(u'\r'); }

// A submenu of another menu goes by its action's text without ampersands, so "&View" gives "View";
// other menus share one fixed name. Other windows use their object name, or their class name when
// that is empty.
QString FormName(const QWidget* window) {
  if (auto* menu = qobject_cast<const QMenu*>(window)) {
    const QAction* parentAction = menu->menuAction();
    if (parentAction && !parentAction->text().isEmpty() && menu->parentWidget() && qobject_cast<QMenu*>(menu->parentWidget()))
      return OneLine(parentAction->text()).remove(u'&');
    return QStringLiteral("MainMenu");
  }
  return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName();
}

// The first matching class wins, and whatever it does not set stays as the caller passed it, so
// both strings must come in empty.
void ValueAndText(const QWidget* w, QString& value, QString& text) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
    value = b->isCheckable() ? QString::number(b->isChecked() ? 1 : 0) : QString();
    text = b->text();
  } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
    value = QString::number(c->currentIndex());
    text = c->currentText();
  } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    text = e->text();
  } else if (auto* s = qobject_cast<const QAbstractSlider*>(w)) {
    value = QString::number(s->value());
  } else if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
    text = s->text();
    if (auto* i = qobject_cast<const QSpinBox*>(w)) value = QString::number(i->value());
  } else if (auto* l = qobject_cast<const QLabel*>(w)) {
    text = l->text();
  } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    text = g->title();
  } else if (auto* t = qobject_cast<const QTreeWidget*>(w)) {
    // Counts items depth first, collapsed branches included, which is the numbering Rows gives
    // them; -1 means no current item.
    int index = 0, current = -1;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(t)); *it; ++it, ++index)
      if (*it == t->currentItem()) current = index;
    value = QString::number(current);
    if (t->currentItem()) text = t->currentItem()->text(0);
  } else if (auto* tabs = qobject_cast<const QTabWidget*>(w)) {
    value = QString::number(tabs->currentIndex());
    text = tabs->tabText(tabs->currentIndex());
  }
}

void Rows(const QString& who, const QWidget* w, QStringList& out) {
  auto node = [&](int index, const QRect& r, const QString& checked, const QString& text) {
    out << QStringLiteral("node\t%1\t%2\t%3\t%4\t%5").arg(who).arg(index).arg(ScreenRect(w, r), checked, OneLine(text));
  };
  if (auto* t = qobject_cast<const QTreeWidget*>(w)) {
    int index = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(t)); *it; ++it, ++index) {
      const QRect r = t->visualItemRect(*it);
      // Rows scrolled out of view are skipped, but the index still advances: with ten items above
      // the view, the first row logged is number 10.
      if (!r.isValid() || !t->viewport()->rect().intersects(r)) continue;
      const bool checkable = (*it)->data(0, Qt::CheckStateRole).isValid();
      // Item rectangles are relative to the viewport; adding its position makes them relative to
      // the widget, as ScreenRect expects. A partly checked item counts as 0.
      node(index, r.translated(t->viewport()->pos()), checkable ? QString::number((*it)->checkState(0) == Qt::Checked) : QStringLiteral("-"),
           (*it)->text(0));
    }
  } else if (auto* l = qobject_cast<const QListWidget*>(w)) {
    for (int i = 0; i < l->count(); ++i) {
      const QRect r = l->visualItemRect(l->item(i));
      if (r.isValid() && l->viewport()->rect().intersects(r)) node(i, r.translated(l->viewport()->pos()), QStringLiteral("-"), l->item(i)->text());
    }
  } else if (auto* bar = qobject_cast<const QTabBar*>(w)) {
    for (int i = 0; i < bar->count(); ++i) node(i, bar->tabRect(i), QStringLiteral("-"), bar->tabText(i));
  } else if (auto* tabs = qobject_cast<const QTabWidget*>(w)) {
    // Its tab bar is a part of Qt's own, unnamed: the tabs are rows of the tab widget.
    const QTabBar* tabBar = tabs->tabBar();
    for (int i = 0; i < tabBar->count(); ++i)
      node(i, tabBar->tabRect(i).translated(tabBar->pos()), QString::number(i == tabs->currentIndex()), tabBar->tabText(i));
  } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
    // The entries have no rectangle of their own here, so each is logged with the combo box's top
    // left corner and size 0 by 0.
    for (int i = 0; i < c->count(); ++i) node(i, QRect(), QStringLiteral("-"), c->itemText(i));
  } else if (auto* m = qobject_cast<const QMenu*>(w)) {
    int i = 0;
    for (QAction* a : m->actions()) {
      // Separators take no number: "Open", separator, "Exit" are logged as 0 and 1.
      if (a->isSeparator()) continue;
      node(i++, m->actionGeometry(a), a->isCheckable() ? QString::number(a->isChecked()) : QStringLiteral("-"), a->text());
    }
  }
}

QStringList Dump(QWidget* window) {
  const QString form = FormName(window);
  QStringList out{QStringLiteral("form\t%1\t%2\t%3").arg(form, Rect(window->frameGeometry()), OneLine(window->windowTitle()))};
  // findChildren yields only descendants, so the window's own rows, such as a menu's actions, are
  // written here.
  Rows(form, window, out);
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Leaves out unnamed widgets, Qt's internal parts, hidden ones such as those on a tab page not
    // in front, and children that belong to another top-level window, which gets its own dump.
    if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_")) || !w->isVisible() || w->window() != window)
      continue;
    QString value, text;
    ValueAndText(w, value, text);
    const QString who = form + u'.' + w->objectName();
    // Value and text go in together in the last arg call, so a "%1" inside a caption is not taken
    // for a placeholder.
    out << QStringLiteral("item\t%1\t%2\t%3\t%4\t%5\t%6")
               .arg(who, QString::fromLatin1(w->metaObject()->className()), ScreenRect(w, w->rect()))
               .arg(w->isEnabled() ? 1 : 0)
               .arg(value, OneLine(text));
    Rows(who, w, out);
    QString memo;
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) memo = e->toPlainText();
    else if (auto* e = qobject_cast<QTextEdit*>(w)) memo = e->toPlainText();
    // Splitting an empty string would give one empty line, so an empty memo is given an empty list
    // instead.
    for (const QString& line : memo.isEmpty() ? QStringList() : memo.split(u'\n')) out << QStringLiteral("line\t%1\t%2").arg(who, line);
  }
  return out;
}

class TFormsLog : public QObject {
 public:
  explicit TFormsLog(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    // Every event of the application's GUI objects comes through here, so the type test precedes
    // the casts. Returning false lets the event go on to its receiver.
    if (t != QEvent::Show && t != QEvent::Paint && t != QEvent::Hide) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->window()) return false;
    QWidget* window = w->window();
    if (t == QEvent::Hide && w == window) {
      FLast.remove(window);
      return false;
    }
    if (!FPending.contains(window)) {
      // The guarded pointer turns null if the window is destroyed before the timer fires, and
      // Flush then skips it.
      FPending.insert(window, QPointer<QWidget>(window));
      QTimer::singleShot(0, this, [this] { Flush(); });
    }
    return false;
  }

 private:
  // One dump per window per turn, and only when something shown changed.
  void Flush() {
    // Works on a copy of the set, so events arriving during a dump can queue a new turn without
    // disturbing this loop.
    const auto pending = FPending;
    FPending.clear();
    for (const QPointer<QWidget>& window : pending) {
      if (!window || !window->isVisible()) continue;
      const QStringList lines = Dump(window);
      const QString joined = lines.join(u'\n');
      // An unknown window yields an empty string, which never equals a dump, since a dump has at
      // least its form line.
      if (FLast.value(window) == joined) continue;
      FLast.insert(window, joined);
      // Without noquote the debug stream would put each line in quotes and escape its tabs.
      for (const QString& line : lines) qCDebug(lcForms).noquote() << line;
    }
  }
  QHash<QWidget*, QPointer<QWidget>> FPending;
  QHash<QWidget*, QString> FLast;
};

void Install() {
  // The pointer clears itself when the application deletes the filter it owns, so a later
  // application object can get a new one.
  static QPointer<TFormsLog> installed;
  if (!lcForms().isDebugEnabled() || !qApp || installed) return;
  installed = new TFormsLog(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace

void RegisterFormsLog() {
  if (qApp) Install();
  else qAddPreRoutine(Install);
}
