/*
 * Applies a language file to one window: its caption and font first, then its named descendants
 * one after another. TranslateForm gathers the descendants before it changes them, then hands each
 * to TranslateComponent for string properties and font, and to TranslateByClass for what belongs
 * to its class, such as columns or items. Text reads pass the present text as the default, so a
 * missing key changes nothing. The font steps use LanguageFontName, LanguageFontSize and
 * LanguageCharset, so LoadInternalMessages has to run first for a new language's values to count.
 * Menu items take their own path through TranslateMenuItems.
 */
#include "foundation/language/TranslateForm.h"

#include "foundation/language/MessageTexts.h"
#include "foundation/language/MultiLang.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>
#include <QPointer>
#include <limits>

namespace {

// A label whose "Tag" property holds this value shows "#13" as written; TranslateByClass unescapes
// the other labels.
constexpr int LabelKeepsEscapesTag = 100;

// Reads a string property the way the language file names it; false when there is none.
// The tab widget a page of which the widget is (its parent is the tab widget's stack).
QTabWidget* TabsOf(QWidget* widget) {
  if (!widget || !widget->parentWidget()) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget());
  // indexOf gives -1 for a widget that sits two levels below the tab widget without being a page,
  // such as a child of its tab bar.
  return tabs && tabs->indexOf(widget) >= 0 ? tabs : nullptr;
}

// When it returns false, value is untouched and TranslateComponent skips the key. The order of the
// cases must match SetStringProperty, or a text would be read from one place and written to
// another.
bool GetStringProperty(QObject* obj, const char* name, QString& value) {
  const QVariant v = obj->property(name);
  if (v.isValid()) {
    value = v.toString();
    return true;
  }
  auto* widget = qobject_cast<QWidget*>(obj);
  const QByteArrayView n(name);
  if (n == "Caption") {
    // The order decides for objects that fit twice: a top-level group box gives its window title,
    // and a group box used as a tab page gives its own title, not the tab's text.
    if (widget && widget->isWindow()) value = widget->windowTitle();
    else if (auto* l = qobject_cast<QLabel*>(obj)) value = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(obj)) value = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(obj)) value = g->title();
    else if (auto* a = qobject_cast<QAction*>(obj)) value = a->text();
    else if (QTabWidget* tabs = TabsOf(widget)) value = tabs->tabText(tabs->indexOf(widget));
    else return false;
    return true;
  }
  if (n == "Hint") {
    if (widget) value = widget->toolTip();
    else if (auto* a = qobject_cast<QAction*>(obj)) value = a->toolTip();
    else return false;
    return true;
  }
  return false;
}

void SetStringProperty(QObject* obj, const char* name, const QString& value) {
  // Only an existing property is set. setProperty with an unknown name would add a dynamic
  // property, which would then hide the class cases below from later calls.
  if (obj->property(name).isValid()) {
    obj->setProperty(name, value);
    return;
  }
  auto* widget = qobject_cast<QWidget*>(obj);
  const QByteArrayView n(name);
  if (n == "Caption") {
    if (widget && widget->isWindow()) widget->setWindowTitle(value);
    else if (auto* l = qobject_cast<QLabel*>(obj)) l->setText(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(obj)) b->setText(value);
    else if (auto* g = qobject_cast<QGroupBox*>(obj)) g->setTitle(value);
    else if (auto* a = qobject_cast<QAction*>(obj)) a->setText(value);
    else if (QTabWidget* tabs = TabsOf(widget)) tabs->setTabText(tabs->indexOf(widget), value);
  } else if (n == "Hint") {
    if (widget) widget->setToolTip(value);
    else if (auto* a = qobject_cast<QAction*>(obj)) a->setToolTip(value);
  }
}

// A font sized in pixels reports pointSize() as -1, so its height comes back negated, the form
// SetFontSize takes: 12 pixels gives -12.
int FontSize(const QFont& font) { return font.pointSize() > 0 ? font.pointSize() : -font.pixelSize(); }

// Positive sizes are points, negative ones pixel heights; 0 leaves the font as it is.
void SetFontSize(QFont& font, int size) {
  // The smallest int has no positive counterpart, so negating it would overflow; it leaves the
  // font alone, as 0 does.
  if (size > 0) font.setPointSize(size);
  else if (size < 0 && size != std::numeric_limits<int>::min()) font.setPixelSize(-size);
}

// CR, LF and CR LF each end one line, and a final line end adds no empty line: "A\r\nB\r\n" gives
// A and B, while "A\r\n\r\nB" gives A, an empty line and B. Empty text gives no lines.
QStringList SplitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines << text.mid(start, i - start);
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

QString Key(const QString& name, const QString& suffix) { return name + suffix; }

void TranslateListView(TCustomIniFile& file, const QString& section, QObject* obj) {
  const QString name = obj->objectName();
  if (auto* tree = qobject_cast<QTreeWidget*>(obj)) {
    QTreeWidgetItem* header = tree->headerItem();
    for (int i = 0; i < tree->columnCount(); ++i)
      header->setText(i, file.ReadString(section, Key(name, QStringLiteral(".Column%1").arg(i)), header->text(i)));
  } else if (auto* table = qobject_cast<QTableWidget*>(obj)) {
    for (int i = 0; i < table->columnCount(); ++i) {
      // A column may have no header item; it then counts as empty and gets an item only when the
      // file supplies a text. The table takes ownership of that item.
      QTableWidgetItem* item = table->horizontalHeaderItem(i);
      const QString present = item ? item->text() : QString();
      const QString value = file.ReadString(section, Key(name, QStringLiteral(".Column%1").arg(i)), present);
      if (item) item->setText(value);
      else if (value != present) table->setHorizontalHeaderItem(i, new QTableWidgetItem(value));
    }
  }
}

void TranslateComboBox(TCustomIniFile& file, const QString& section, QComboBox* combo) {
  const int index = combo->currentIndex();
  for (int i = 0; i < combo->count(); ++i)
    combo->setItemText(i, file.ReadString(section, Key(combo->objectName(), QStringLiteral(".Item%1").arg(i)),
                                          combo->itemText(i)));
  combo->setCurrentIndex(index);
  // A combo box that had items but no selection (-1) ends up on its first item.
  if (combo->currentIndex() < 0 && combo->count() > 0) combo->setCurrentIndex(0);
}

// The number counts nested items too, in the iterator's pre-order: a root with two children takes
// Item0 to Item2 and the next root Item3. Inserting or moving a page therefore shifts the keys of
// those behind it.
void TranslatePageTree(TCustomIniFile& file, const QString& section, QTreeWidget* tree) {
  int i = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
    (*it)->setText(0, file.ReadString(section, Key(tree->objectName(), QStringLiteral(".Item%1").arg(i)),
                                      (*it)->text(0)));
}

void RebuildHeader(QWidget* form, QHeaderView* header) {
  auto* model = qobject_cast<QStandardItemModel*>(header->model());
  // A model parented to the header comes from an earlier call and is reused; another model is
  // replaced rather than altered, as it may serve others.
  if (!model || model->parent() != header) {
    model = new QStandardItemModel(header);
    header->setModel(model);
  }
  const bool horizontal = header->orientation() == Qt::Horizontal;
  if (horizontal) model->setColumnCount(0);
  else model->setRowCount(0);
  const int count = static_cast<int>(CapExpHeaderTitle.size());
  if (horizontal) model->setColumnCount(count);
  else model->setRowCount(count);
  for (int i = 0; i < count; ++i) model->setHeaderData(i, header->orientation(), CapExpHeaderTitle[i]);
  // indexOfMethod is negative when the window lacks the slot. The direct call runs it before this
  // function returns, with the new sections already in place.
  if (form->metaObject()->indexOfMethod("HeaderControl1Resize()") >= 0)
    QMetaObject::invokeMethod(form, "HeaderControl1Resize", Qt::DirectConnection);
}

// The captions travel as one value: buttons On and Off give "On#13Off#13" as the default. The
// lines that come back are assigned in child order; extra lines create buttons and extra buttons
// are deleted, so an empty value removes them all.
void TranslateRadioGroup(TCustomIniFile& file, const QString& section, QGroupBox* group) {
  QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
  QString items;  // as a string list's text: every line ends with CR LF
  for (auto* b : buttons) items += b->text() + QStringLiteral("\r\n");
  const QString value = file.ReadString(section, Key(group->objectName(), QStringLiteral(".Items")), EscapeLineBreaks(items));
  const QStringList lines = SplitLines(UnescapeLineBreaks(value));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i < buttons.size()) {
      buttons[i]->setText(lines[i]);
      continue;
    }
    auto* b = new QRadioButton(lines[i], group);
    if (group->layout()) group->layout()->addWidget(b);
    buttons << b;
  }
  while (buttons.size() > lines.size()) delete buttons.takeLast();
}

// A global font name or size serves as the default of the widget's own key. Without a global name
// the order is .Font.Name, .Font, present family; without a size above 4 it is .Font.Size,
// .FontSize, present size, where 0 counts as not given.
void TranslateFont(TCustomIniFile& file, const QString& section, QWidget* widget) {
  const QString name = widget->objectName();
  QFont font = widget->font();
  widget->setProperty("FontCharset", LanguageCharset);
  QString family;
  if (!LanguageFontName.isEmpty()) {
    family = file.ReadString(section, Key(name, QStringLiteral(".Font.Name")), LanguageFontName);
  } else {
    family = file.ReadString(section, Key(name, QStringLiteral(".Font.Name")), QString());
    if (family.isEmpty()) family = file.ReadString(section, Key(name, QStringLiteral(".Font")), font.family());
  }
  int size;
  if (LanguageFontSize > 4) {
    size = file.ReadInteger(section, Key(name, QStringLiteral(".Font.Size")), LanguageFontSize);
  } else {
    size = file.ReadInteger(section, Key(name, QStringLiteral(".Font.Size")), 0);
    if (size == 0) size = file.ReadInteger(section, Key(name, QStringLiteral(".FontSize")), FontSize(font));
  }
  font.setFamily(family);
  SetFontSize(font, size);
  widget->setFont(font);
}

// Descendants with a name, parents first. A form shown inside the window (an options page) is
// left out with its components: it takes its texts from its own section.
void CollectComponents(QObject* parent, QList<QPointer<QObject>>& out) {
  for (QObject* child : parent->children()) {
    if (child->property("IsForm").toBool()) continue;
    const QString name = child->objectName();
    // Qt's own parts take no texts, but the pages inside them (a tab widget's stack) do.
    if (!name.isEmpty() && !name.startsWith(u"qt_")) out << child;
    CollectComponents(child, out);
  }
}

void TranslateByClass(TCustomIniFile& file, const QString& section, QWidget* form, QObject* obj) {
  const QString formName = form->objectName();
  // The first match wins, so the page tree has to be tested before the general tree case, which
  // would read column titles instead of items.
  if (auto* tree = qobject_cast<QTreeWidget*>(obj);
      tree && formName == u"ConfigForm" && obj->objectName() == u"TreeView4") {
    TranslatePageTree(file, section, tree);
  } else if (qobject_cast<QTreeWidget*>(obj) || qobject_cast<QTableWidget*>(obj)) {
    TranslateListView(file, section, obj);
  } else if (auto* label = qobject_cast<QLabel*>(obj)) {
    // TranslateComponent has already put the file's raw caption into the label, so this step must
    // come after it to turn "#13" into line breaks.
    if (obj->property("Tag").toInt() != LabelKeepsEscapesTag) label->setText(UnescapeLineBreaks(label->text()));
  } else if (auto* combo = qobject_cast<QComboBox*>(obj)) {
    if (formName != u"PlayListForm") TranslateComboBox(file, section, combo);
  } else if (auto* header = qobject_cast<QHeaderView*>(obj)) {
    // A view's own header belongs to its model; only a stand-alone header control is rebuilt.
    if (formName == u"CaptionExplorerForm" && !qobject_cast<QAbstractItemView*>(header->parent()))
      RebuildHeader(form, header);
  } else if (auto* group = qobject_cast<QGroupBox*>(obj); group && obj->property("RadioGroup").toBool()) {
    TranslateRadioGroup(file, section, group);
  }
}

}  // namespace

void TranslateComponent(TCustomIniFile& file, const QString& section, QObject* component) {
  const QString name = component->objectName();
  for (const char* prop : {"Caption", "Hint", "Format"}) {
    QString present;
    if (GetStringProperty(component, prop, present))
      SetStringProperty(component, prop, file.ReadString(section, name + u'.' + QLatin1String(prop), present));
  }
  auto* widget = qobject_cast<QWidget*>(component);
  const QVariant parentFont = component->property("ParentFont");
  // Only an explicit ParentFont = false gives a widget its own font; a missing property is an
  // invalid QVariant and counts as true.
  if (widget && parentFont.isValid() && !parentFont.toBool()) TranslateFont(file, section, widget);
}

void TranslateForm(TCustomIniFile& file, QObject* obj) {
  auto* form = qobject_cast<QWidget*>(obj);
  // A form is a window, or a form shown inside another window (an options page).
  if (!form || !(form->isWindow() || form->property("IsForm").toBool())) return;
  const QString section = form->objectName();

  QString caption;
  GetStringProperty(form, "Caption", caption);
  SetStringProperty(form, "Caption", UnescapeLineBreaks(file.ReadString(section, QStringLiteral("Caption"), caption)));

  // Later layers win: the present font, the global settings, then the window's own keys. A global
  // size of 9 with Font.Size=11 gives 11. This comes before the components, because TranslateFont
  // starts from widget->font(), which may be inherited from here.
  QFont font = form->font();
  if (!LanguageFontName.isEmpty()) font.setFamily(LanguageFontName);
  if (LanguageFontSize > 4) SetFontSize(font, LanguageFontSize);
  font.setFamily(file.ReadString(section, QStringLiteral("Font.Name"), font.family()));
  SetFontSize(font, file.ReadInteger(section, QStringLiteral("Font.Size"), FontSize(font)));
  form->setFont(font);
  form->setProperty("FontCharset", LanguageCharset);

  // The list is finished before the first change, since translating a radio group adds and deletes
  // children while the loop runs.
  QList<QPointer<QObject>> components;
  CollectComponents(form, components);
  for (const QPointer<QObject>& component : components) {
    // A component may have gone with an earlier one (radio buttons of a rebuilt group).
    if (!component) continue;
    try {
      TranslateComponent(file, section, component);
      TranslateByClass(file, section, form, component);
    } catch (...) {
      // One broken component must not stop the rest of the window.
    }
  }
}

void TranslateMenuItems(TCustomIniFile& file, const QString& section, TMenuItem& root) {
  for (int i = 0; i < root.Count(); ++i) {
    TMenuItem* item = root.Items(i);
    if (!item->Name.isEmpty() && !item->IsLine()) {
      item->Caption = file.ReadString(section, item->Name + QStringLiteral(".Caption"), item->Caption);
      item->Hint = file.ReadString(section, item->Name + QStringLiteral(".Hint"), item->Hint);
    }
    // Runs for unnamed items as well, so named entries in a submenu below one are still reached.
    // The root's own caption is never read.
    TranslateMenuItems(file, section, *item);
  }
}
