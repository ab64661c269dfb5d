/*
 * Runs TranslateForm on small windows built in code and checks which texts, hints, fonts, columns
 * and items change. Each case writes a language file whose section is named after the window,
 * passes it in through RecordingIni, and then inspects the widgets or the defaults that were asked
 * for. Message texts and language font settings are global, so the fixture initializes them around
 * each test. Several cases run twice under different window names, because some translations apply
 * to one particular window only.
 */
#include "foundation/language/TranslateForm.h"

#include "foundation/language/MessageTexts.h"
#include "foundation/language/tests/LanguageFile.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

// A window with the subtitle explorer's resize handler.
class ExplorerForm : public QWidget {
  Q_OBJECT
 public:
  int Resized = 0;
  // Holds the section count at the moment the handler runs, which shows whether the sections were
  // already in place by then.
  int SectionsSeen = 0;
 public slots:
  void HeaderControl1Resize() {
    ++Resized;
    if (auto* h = findChild<QHeaderView*>("HeaderControl1")) SectionsSeen = h->count();
  }
};

namespace {

// Records the defaults asked for and can fail on one key, as a broken file might.
class RecordingIni : public TMemIniFile {
 public:
  using TMemIniFile::TMemIniFile;
  // The default is noted before the throw, so a failing key still appears in Defaults. A key
  // counts as asked for whether or not the file has it.
  QString ReadString(const QString& section, const QString& ident, const QString& def) override {
    Defaults[ident] = def;
    if (ident == FailOn) throw Exception("broken entry");
    return TMemIniFile::ReadString(section, ident, def);
  }
  // Keyed by ident alone: the same ident read from two sections keeps only the later default.
  std::map<QString, QString> Defaults;
  QString FailOn;
};

// Gives each test its own temporary directory and freshly initialized message texts, plus one
// QApplication shared by the whole process.
class TranslateFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so these must be
    // static and not locals of this call.
    static int argc = 1;
    static char name[] = "language_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  // Tests overwrite the global texts and font settings. WindowFont, for instance, expects charset
  // 129 without setting it, although FontKeys sets it to 0.
  void SetUp() override { InitializeMessageTexts(); }
  void TearDown() override { InitializeMessageTexts(); }

  // Uses the same form.ini on every call, so a test that translates several times replaces the
  // earlier lines. The result is a RecordingIni, which lets the test look at the defaults
  // afterwards.
  std::unique_ptr<RecordingIni> File(const QStringList& lines) {
    WriteLanguageFile(dir, "form.ini", lines);
    return std::make_unique<RecordingIni>(dir.filePath("form.ini"));
  }
  // The object name is what the keys in the file refer to, as in Button1.Caption. The parent owns
  // the widget, so no test deletes it.
  template <class T>
  static T* Add(QWidget* parent, const QString& name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
  }
  QTemporaryDir dir;
};

// Covers one component per rule: present key, missing key, empty value, nested control, property
// instead of widget text, and a component without a name.
TEST_F(TranslateFormTest, CaptionsHintsAndFormats) {
  QWidget form;
  form.setObjectName("TestForm");
  form.setWindowTitle("Old");
  auto* label = Add<QLabel>(&form, "Label1");
  label->setText("A#13B");
  auto* tagged = Add<QLabel>(&form, "Label2");
  tagged->setProperty("Tag", 100);
  auto* button = Add<QPushButton>(&form, "Button1");
  button->setText("Old button");
  auto* check = Add<QCheckBox>(&form, "CheckBox1");
  check->setText("Keep");
  check->setToolTip("Old hint");
  auto* group = Add<QGroupBox>(&form, "GroupBox1");
  auto* cleared = Add<QPushButton>(group, "Button2");  // nested components count too
  cleared->setText("x");
  auto* custom = Add<QLabel>(&form, "Custom1");
  // With both a Caption property and a widget text, the key must change the property and leave the
  // text alone.
  custom->setProperty("Caption", "property caption");
  custom->setText("widget text");
  // Not a widget at all: a named child object with a Format property is enough to be translated.
  auto* formatted = new QObject(&form);
  formatted->setObjectName("Date1");
  formatted->setProperty("Format", "yyyy");
  // Without an object name no key can refer to it, and it is left out of the unescaping too, so
  // #13 stays in its text.
  auto* unnamed = new QLabel("U#13V", &form);
  auto* action = new QAction("Open", &form);
  action->setObjectName("MenuOpen");

  auto file = File({"[TestForm]", "Caption=New#13Title", "Label2.Caption=X#13Y", "Button1.Caption=Go#13",
                    "CheckBox1.Hint=New hint", "GroupBox1.Caption=Group", "Button2.Caption=",
                    "Custom1.Caption=from file", "Date1.Format=dd.MM",
                    "MenuOpen.Caption=열기(&O)", "MenuOpen.Hint=Opens a file", "[Other]", "Label1.Caption=wrong section"});
  TranslateForm(*file, &form);

  EXPECT_EQ(form.windowTitle(), "New\r\nTitle");
  EXPECT_EQ(label->text(), "A\r\nB");  // no key, still unescaped
  EXPECT_EQ(tagged->text(), "X#13Y");  // Tag 100 keeps the escape
  EXPECT_EQ(button->text(), "Go#13");  // only labels and the window caption are unescaped
  EXPECT_EQ(check->text(), "Keep");
  EXPECT_EQ(check->toolTip(), "New hint");
  EXPECT_EQ(group->title(), "Group");
  // An empty value is a translation and clears the text; only a missing key keeps the old one.
  EXPECT_EQ(cleared->text(), "");
  EXPECT_EQ(custom->property("Caption").toString(), "from file");
  EXPECT_EQ(custom->text(), "widget text");
  EXPECT_EQ(formatted->property("Format").toString(), "dd.MM");
  EXPECT_EQ(unnamed->text(), "U#13V");
  EXPECT_EQ(action->text(), "열기(&O)");
  EXPECT_EQ(action->toolTip(), "Opens a file");
  EXPECT_EQ(file->Defaults["Button1.Caption"], "Old button");  // the present text is the default
  EXPECT_EQ(file->Defaults["CheckBox1.Hint"], "Old hint");
}

TEST_F(TranslateFormTest, OnlyWindowsAreTranslated) {
  QWidget form;
  form.setObjectName("TestForm");
  // Shares the window's name, so the section would match. Being a child is the only thing that
  // keeps it from being translated.
  auto* child = Add<QWidget>(&form, "TestForm");
  child->setToolTip("same");
  auto file = File({"[TestForm]", "Caption=changed"});
  TranslateForm(*file, child);
  QObject plain;
  plain.setObjectName("TestForm");
  TranslateForm(*file, &plain);
  TranslateForm(*file, nullptr);
  // No default was recorded, so the file was not even consulted for the child, the plain object or
  // the null pointer.
  EXPECT_TRUE(file->Defaults.empty());
}

// An options page inside the options window has a section of its own: translating the window
// (again, as on every show) leaves the page's same-named controls alone.
TEST_F(TranslateFormTest, AFormInsideAWindowKeepsItsOwnSection) {
  QWidget window;
  window.setObjectName("ConfigForm");
  auto* own = Add<QPushButton>(&window, "TntButton1");
  auto* page = Add<QWidget>(&window, "ConfigPage");
  // IsForm makes an embedded widget count as a form: it can be passed to TranslateForm itself, and
  // the window's own pass stops at it.
  page->setProperty("IsForm", true);
  // Sits one level below the page, so looking only at a control's direct parent would not be
  // enough to tell that it belongs to the page.
  auto* inner = Add<QPushButton>(Add<QWidget>(page, "MainTabSheet"), "TntButton1");
  auto file = File({"[ConfigForm]", "TntButton1.Caption=Reset current settings", "[ConfigPage]", "TntButton1.Caption=Default"});
  // The order matters: the window comes last, so if its pass reached into the page, inner would
  // end up with the window's caption.
  TranslateForm(*file, page);
  TranslateForm(*file, &window);
  EXPECT_EQ(own->text(), "Reset current settings");
  EXPECT_EQ(inner->text(), "Default");
}

// The size comes from Font.Size, then the language size, then FontSize, then the present font; a
// value of 0 passes to the next. With language size 12 and FontSize=13 the result is therefore 12.
// The family comes from Font.Name, then Font, then the language name, then the present font, and
// an empty Font.Name counts as missing.
TEST_F(TranslateFormTest, FontKeys) {
  struct Case {
    int languageSize;
    QString languageName;
    QStringList keys;
    QString family;
    int size;
  } cases[] = {
      {4, "", {"Edit1.Font.Size=0"}, "Start", 9},  // 4 does not count, 0 falls back, no fallback key
      {0, "", {"Edit1.FontSize=13"}, "Start", 13},
      {0, "", {"Edit1.Font.Size=11", "Edit1.FontSize=13"}, "Start", 11},
      {12, "", {"Edit1.FontSize=13"}, "Start", 12},  // the language size is the default
      {12, "", {"Edit1.Font.Size=14"}, "Start", 14},
      {0, "", {"Edit1.Font=Courier"}, "Courier", 9},
      {0, "", {"Edit1.Font.Name=Arial", "Edit1.Font=Courier"}, "Arial", 9},
      {0, "", {"Edit1.Font.Name="}, "Start", 9},
      {0, "Lang", {"Edit1.Font=Courier"}, "Lang", 9},
      {0, "Lang", {"Edit1.Font.Name=Arial"}, "Arial", 9},
  };
  for (const auto& c : cases) {
    QWidget form;
    form.setObjectName("FontForm");
    auto* edit = Add<QWidget>(&form, "Edit1");
    // ParentFont set to false marks a control with a font of its own. Edit2 lacks it, so its font
    // keys must have no effect.
    edit->setProperty("ParentFont", false);
    QFont f("Start");
    f.setPointSize(9);
    edit->setFont(f);
    auto* inherits = Add<QWidget>(&form, "Edit2");  // follows the window's font
    // The language font settings are globals read during translation, so each row sets all of them
    // before the call.
    LanguageFontSize = c.languageSize;
    LanguageFontName = c.languageName;
    LanguageCharset = 0;
    QStringList lines = {"[FontForm]", "Edit2.Font.Name=Ignored", "Edit2.FontSize=30"};
    lines += c.keys;
    TranslateForm(*File(lines), &form);
    EXPECT_EQ(edit->font().family(), c.family) << c.keys.join(' ').toStdString();
    EXPECT_EQ(edit->font().pointSize(), c.size) << c.keys.join(' ').toStdString();
    EXPECT_EQ(edit->property("FontCharset").toInt(), 0);
    EXPECT_NE(inherits->font().pointSize(), 30);
    // The charset property is written only along with a font, so its absence shows that Edit2 was
    // skipped altogether.
    EXPECT_FALSE(inherits->property("FontCharset").isValid());
  }
}

// The window takes the language font without a ParentFont property, and its own keys carry no
// component name: Font.Name, not Edit1.Font.Name.
TEST_F(TranslateFormTest, WindowFont) {
  QWidget form;
  form.setObjectName("FontForm");
  QFont f("Start");
  f.setPointSize(9);
  form.setFont(f);
  LanguageFontName = "Lang";
  LanguageFontSize = 4;
  TranslateForm(*File({"[FontForm]", "Caption=x"}), &form);
  EXPECT_EQ(form.font().family(), "Lang");
  EXPECT_EQ(form.font().pointSize(), 9);
  EXPECT_EQ(form.property("FontCharset").toInt(), 129);

  // The smallest language size that counts: 4 above left the size at 9, while 5 is applied.
  LanguageFontSize = 5;
  TranslateForm(*File({"[FontForm]", "Font.Name=Own"}), &form);
  EXPECT_EQ(form.font().family(), "Own");
  EXPECT_EQ(form.font().pointSize(), 5);
  // The window's own Font.Size of 16 wins over the language size of 5.
  TranslateForm(*File({"[FontForm]", "Font.Size=16", "Font.Name=Own"}), &form);
  EXPECT_EQ(form.font().pointSize(), 16);
}

// Column keys count from 0 and work for tree and table widgets alike. Column3 is past the last of
// three columns and must not add a fourth.
TEST_F(TranslateFormTest, ListViewColumns) {
  QWidget form;
  form.setObjectName("ListForm");
  auto* tree = Add<QTreeWidget>(&form, "ListView1");
  tree->setHeaderLabels({"Name", "Size", "Date"});
  auto* table = Add<QTableWidget>(&form, "ListView2");
  table->setColumnCount(2);
  table->setHorizontalHeaderLabels({"A", "B"});
  TranslateForm(*File({"[ListForm]", "ListView1.Column0=이름", "ListView1.Column2=", "ListView1.Column3=none",
                       "ListView2.Column1=Second"}),
                &form);
  EXPECT_EQ(tree->headerItem()->text(0), "이름");
  EXPECT_EQ(tree->headerItem()->text(1), "Size");
  EXPECT_EQ(tree->headerItem()->text(2), "");
  EXPECT_EQ(tree->columnCount(), 3);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "A");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Second");
}

TEST_F(TranslateFormTest, ComboBoxes) {
  // Combo box items are translated on MainForm but not on PlayListForm, so the same file is tried
  // under both names.
  for (const QString formName : {"MainForm", "PlayListForm"}) {
    QWidget form;
    form.setObjectName(formName);
    auto* none = Add<QComboBox>(&form, "Combo1");
    none->addItems({"one", "two", "three"});
    // Starts without a selection, which translating the items turns into index 0; where the items
    // are left alone it stays -1.
    none->setCurrentIndex(-1);
    auto* second = Add<QComboBox>(&form, "Combo2");
    second->addItems({"a", "b"});
    second->setCurrentIndex(1);
    second->setToolTip("tip");
    const QString section = "[" + formName + "]";
    TranslateForm(*File({section, "Combo1.Item0=하나", "Combo1.Item2=", "Combo2.Item1=B", "Combo2.Hint=new tip"}), &form);
    if (formName == "MainForm") {
      EXPECT_EQ(none->itemText(0), "하나");
      EXPECT_EQ(none->itemText(1), "two");
      EXPECT_EQ(none->itemText(2), "");
      EXPECT_EQ(none->currentIndex(), 0);  // no selection before: the first item
      // The selection is kept by index, not by text: item 1 is still selected although it changed
      // from b to B.
      EXPECT_EQ(second->currentIndex(), 1);
      EXPECT_EQ(second->currentText(), "B");
    } else {
      EXPECT_EQ(none->itemText(0), "one");
      EXPECT_EQ(none->currentIndex(), -1);
      EXPECT_EQ(second->itemText(1), "b");
    }
    EXPECT_EQ(second->toolTip(), "new tip");  // properties are translated on every window
  }
}

// Items are numbered from 0 in display order with children included: Top is 0, Child is 1, Next is
// 2. Counting top-level items only would give Item1 to Next.
TEST_F(TranslateFormTest, OptionsPageTreeByAbsoluteIndex) {
  for (const QString formName : {"ConfigForm", "OtherForm"}) {
    QWidget form;
    form.setObjectName(formName);
    auto* tree = Add<QTreeWidget>(&form, "TreeView4");
    auto* top = new QTreeWidgetItem(tree, QStringList{"Top"});
    auto* child = new QTreeWidgetItem(top, QStringList{"Child"});
    auto* next = new QTreeWidgetItem(tree, QStringList{"Next"});
    // Column0 tells the two treatments apart: in ConfigForm this tree takes Item keys and ignores
    // columns, elsewhere it is the reverse.
    TranslateForm(*File({"[" + formName + "]", "TreeView4.Item1=자식", "TreeView4.Item2=다음", "TreeView4.Column0=Col"}),
                  &form);
    if (formName == "ConfigForm") {
      EXPECT_EQ(top->text(0), "Top");
      EXPECT_EQ(child->text(0), "자식");
      EXPECT_EQ(next->text(0), "다음");
      EXPECT_NE(tree->headerItem()->text(0), "Col");
    } else {
      EXPECT_EQ(child->text(0), "Child");
      EXPECT_EQ(tree->headerItem()->text(0), "Col");  // elsewhere a tree widget is a list view
    }
  }
}

TEST_F(TranslateFormTest, ExplorerHeaderGetsThreeSections) {
  auto lang = File({"[InternalMessage]", "CapExpHeaderTitle1=Text"});
  // Replaces only the middle title, so the other two must show their built-in texts. It has to run
  // before TranslateForm, which takes the titles from the loaded messages.
  LoadInternalMessages(*lang);
  ExplorerForm form;
  form.setObjectName("CaptionExplorerForm");
  // A bare header has no model and therefore no sections; both have to come from the translation.
  auto* header = new QHeaderView(Qt::Horizontal, &form);
  header->setObjectName("HeaderControl1");
  auto* list = Add<QTreeWidget>(&form, "SubtitleList");
  list->setHeaderLabels({"A", "B"});
  list->header()->setObjectName("ListHeader");  // a view's own header is not a header control
  TranslateForm(*File({"[CaptionExplorerForm]"}), &form);
  EXPECT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->headerItem()->text(1), "B");
  ASSERT_EQ(header->count(), 3);
  EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString(), "시간");
  EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), "Text");
  EXPECT_EQ(header->model()->headerData(2, Qt::Horizontal).toString(), "싱크");
  EXPECT_EQ(form.Resized, 1);
  // The handler must run after the sections are added, or it would have seen fewer than three.
  EXPECT_EQ(form.SectionsSeen, 3);
  TranslateForm(*File({"[CaptionExplorerForm]"}), &form);  // again: still three
  EXPECT_EQ(header->count(), 3);

  QWidget other;
  other.setObjectName("OtherForm");
  auto* plain = new QHeaderView(Qt::Horizontal, &other);
  plain->setObjectName("HeaderControl1");
  TranslateForm(*File({"[OtherForm]"}), &other);
  // The same header name in another window gets no sections.
  EXPECT_EQ(plain->count(), 0);
}

// The whole group is one key, with items separated by #13. The rows cover the same number of
// buttons, no key, more buttons and fewer. The break after Z ends the last item and does not start
// an empty fourth one.
TEST_F(TranslateFormTest, RadioGroupItems) {
  struct Case {
    QStringList keys;
    QStringList items;
  } cases[] = {
      {{"Radio1.Items=X#13Y"}, {"X", "Y"}},
      {{}, {"A", "B"}},
      {{"Radio1.Items=X#13Y#13Z#13"}, {"X", "Y", "Z"}},
      {{"Radio1.Items=Solo"}, {"Solo"}},
  };
  for (const auto& c : cases) {
    QWidget form;
    form.setObjectName("RadioForm");
    auto* group = Add<QGroupBox>(&form, "Radio1");
    // Tells a radio group from an ordinary group box, which has only a caption to translate.
    group->setProperty("RadioGroup", true);
    auto* layout = new QVBoxLayout(group);
    for (const char* text : {"A", "B"}) layout->addWidget(new QRadioButton(text, group));
    QStringList lines = {"[RadioForm]"};
    lines += c.keys;
    auto file = File(lines);
    TranslateForm(*file, &form);
    // The default is built from the present buttons, with an escaped break after each one, the
    // last included.
    EXPECT_EQ(file->Defaults["Radio1.Items"], "A#13B#13");
    QStringList items;
    // No event loop runs before this, so a surplus button merely scheduled for deletion would
    // still be found here if it stayed in the group.
    for (auto* b : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) items << b->text();
    EXPECT_EQ(items, c.items) << c.keys.join(' ').toStdString();
  }
}

TEST_F(TranslateFormTest, AFailingComponentLeavesTheOthersTranslated) {
  QWidget form;
  form.setObjectName("TestForm");
  auto* bad = Add<QPushButton>(&form, "Bad");
  bad->setText("bad");
  auto* good = Add<QPushButton>(&form, "Good");
  auto file = File({"[TestForm]", "Bad.Caption=x", "Good.Caption=ok"});
  // The exception must be caught per component inside TranslateForm: Bad keeps its text, and Good,
  // which comes later, is still translated.
  file->FailOn = "Bad.Caption";
  TranslateForm(*file, &form);
  EXPECT_EQ(bad->text(), "bad");
  EXPECT_EQ(good->text(), "ok");
}

}  // namespace

#include "TranslateFormTest.moc"
