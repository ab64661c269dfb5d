// The shipped English file gives every option page's controls their texts: nothing of the
// built-in Korean is left once a page is made and shown in English.
#include "options/tests/ConfigTestSupport.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>
#include "foundation/language/MessageTexts.h"
#include "foundation/language/TranslateForm.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/ConfigPages.h"
#include "options/OptionPage.h"
#include "options/pages/OptionPages.h"

namespace {

// Makes every registered option page in English and searches the texts of its widgets for Korean.
// The pages have to be registered and the English messages loaded before the first page is made;
// each page is then shown, its child widgets are passed to TextsOf(), and each leftover is
// reported by page and widget name. The loaded messages are global, so TearDown restores the
// built-in ones.
class OptionPagesLanguageTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
  }
  void TearDown() override {
    InitializeMessageTexts();  // the built-in language again for the other tests
    SettingsTest::TearDown();
  }
};

// The casts are tried independently, and a widget of none of these types gives an empty list. Of a
// tree only the header is read, not its rows.
QStringList TextsOf(QWidget* w) {
  QStringList texts;
  if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text() << b->toolTip();
  if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
  // A font box lists the installed font families, whose names may be Korean whatever the language.
  if (auto* c = qobject_cast<QComboBox*>(w); c && !qobject_cast<QFontComboBox*>(w))
    for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
  if (auto* tree = qobject_cast<QTreeWidget*>(w))
    for (int i = 0; i < tree->columnCount(); ++i) texts << tree->headerItem()->text(i);
  if (auto* t = qobject_cast<QTabWidget*>(w))
    for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
  return texts;
}

}  // namespace

TEST_F(OptionPagesLanguageTest, TheEnglishFileGivesEveryPageItsTexts) {
  RegisterOptionPages();
  TZuvMemIniFile file(QStringLiteral(ZUV_BINARY_DIR "/bin/Language/English.ini"), TEncoding::Unicode());
  // Stops here if the file is absent; otherwise every untranslated text would be reported as a
  // failure.
  ASSERT_TRUE(file.IsExist());
  LoadInternalMessages(file);
  TTranslatingHost host(file);
  // Covers the composed Hangul syllables, so one such character anywhere in a text is enough to
  // match.
  const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));
  int pages = 0;
  for (const TConfigNode& node : ConfigTree()) {
    std::unique_ptr<TBaseConfigForm> page(CreateConfigPage(node.pageId, nullptr, &host));
    // A node may have no page of its own; it is skipped and not counted.
    if (!page) continue;
    ++pages;
    page->show();  // the first show fills the lists copied from others and the formatted labels
    for (QWidget* w : page->findChildren<QWidget*>())
      for (const QString& text : TextsOf(w))
        if (text.contains(hangul))
          ADD_FAILURE() << page->objectName().toStdString() << "." << w->objectName().toStdString() << ": "
                        << text.toStdString();
  }
  // Guards against an empty run: if hardly any page could be made, the loop above would find
  // nothing and pass.
  EXPECT_GT(pages, 5);
}
