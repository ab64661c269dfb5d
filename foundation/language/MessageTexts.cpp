/*
 * Holds the program's replaceable message texts as global strings and loads translations into them
 * from an ini file. One table file is included repeatedly under different macros to generate the
 * defaults, the globals and the lookup tables, which keeps the four in step. The tables store
 * pointers to the globals, so initialising, loading and clearing loop over them and change the
 * variables the program reads. Translated format texts are accepted when their placeholders match
 * the built-in ones.
 */
#include "foundation/language/MessageTexts.h"

#include "foundation/commands/ZuvConst.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MultiLang.h"
#include "platform/win32/CodePage.h"

namespace {

// Start value of LanguageCharset, which InitializeMessageTexts also restores.
constexpr int BuiltInCharset = 129;

// First pass over the table: single texts expand to nothing and each list becomes an array of its
// default strings. These arrays must exist before MessageListTable can refer to them.
#define ZUV_TEXT(name, key, def)
#define ZUV_LIST(name, key, count, ...) const char16_t* const name##Defaults[count] = {__VA_ARGS__};
#include "foundation/language/MessageTable.inc"
#undef ZUV_TEXT
#undef ZUV_LIST

}  // namespace

// Second pass: defines the global variables themselves, outside the unnamed namespace so that
// other units can link to them.
#define ZUV_TEXT(name, key, def) QString name;
#define ZUV_LIST(name, key, count, ...) std::array<QString, count> name;
#include "foundation/language/MessageTable.inc"
#undef ZUV_TEXT
#undef ZUV_LIST

// This and the variables below are not table entries, so the loops over the tables do not reach
// them and they are set by name.
QString AutoUpdateIntroUrl2;
int LanguageFontSize = 0;
QString LanguageFontName;
int LanguageCharset = BuiltInCharset;
QString ZuvBackupValueName;
QString ZuvProgramName;
QString ZuvWizardName;

// Searches the single texts without regard to case; list items are not covered. An unknown key
// gives a null QString.
QString MessageTextOf(const QString& key) {
  for (const auto& e : MessageTextTable())
    if (key.compare(QStringView(e.Key), Qt::CaseInsensitive) == 0) return *e.Text;
  return QString();
}

// Each entry pairs a key and a default with the address of its global. Being a local static, the
// table is built on first use, so the start-up initialisation can already call it.
const std::vector<TMessageTextEntry>& MessageTextTable() {
  static const std::vector<TMessageTextEntry> table = {
#define ZUV_TEXT(name, key, def) {#name, key, def, &name},
#define ZUV_LIST(name, key, count, ...)
#include "foundation/language/MessageTable.inc"
#undef ZUV_TEXT
#undef ZUV_LIST
  };
  return table;
}

const std::vector<TMessageListEntry>& MessageListTable() {
  // Items points at the first string of the global array, so writing l.Items[i] changes the list
  // itself.
  static const std::vector<TMessageListEntry> table = {
#define ZUV_TEXT(name, key, def)
#define ZUV_LIST(name, key, count, ...) {#name, key, count, name##Defaults, name.data()},
#include "foundation/language/MessageTable.inc"
#undef ZUV_TEXT
#undef ZUV_LIST
  };
  return table;
}

namespace {

// The start values; run once during static initialisation, after the globals above (same unit).
const bool Initialized = (InitializeMessageTexts(), true);

// A replaced format text must take the built-in's arguments, or the present text stays.
void ReadChecked(TCustomIniFile& file, const QString& key, const char16_t* builtIn, QString& text) {
  // The present text serves as the fallback, but the check is made against the built-in text, so
  // the accepted signature does not drift over several loads.
  QString value = text;
  ReadInternalMessage(file, key, value);
  if (FormatCompatible(QString::fromUtf16(builtIn), value)) text = value;
}

}  // namespace

// Gives the caller's own wording while the message still has its built-in value, and the message
// once it has been changed. Entries are recognised by address, so the global itself must be
// passed; a copy gets own back.
QString TranslatedOr(const QString& text, const QString& own) {
  for (const auto& e : MessageTextTable())
    if (e.Text == &text) return text == QString::fromUtf16(e.Default) ? own : text;
  return own;
}

void InitializeMessageTexts() {
  (void)Initialized;
  // Overwrites whatever a language file has loaded, so a later call returns all table texts and
  // lists to their built-in wording.
  for (const auto& e : MessageTextTable()) *e.Text = QString::fromUtf16(e.Default);
  for (const auto& l : MessageListTable())
    for (int i = 0; i < l.Count; ++i) l.Items[i] = QString::fromUtf16(l.Defaults[i]);
  AutoUpdateIntroUrl2.clear();
  LanguageFontSize = 0;
  LanguageFontName.clear();
  LanguageCharset = BuiltInCharset;
  ZuvBackupValueName = QStringLiteral("ZuvBackup.bak");
  ZuvProgramName = QStringLiteral("Rerudoza");
  ZuvWizardName = QStringLiteral("ZuvWizard");
}

void FinalizeMessageTexts() {
  FinalizeZuvConst();
  // Empties the texts rather than restoring the defaults; InitializeMessageTexts must run before
  // they are used again.
  for (const auto& e : MessageTextTable()) e.Text->clear();
  for (const auto& l : MessageListTable())
    for (int i = 0; i < l.Count; ++i) l.Items[i].clear();
  AutoUpdateIntroUrl2.clear();
  ZuvBackupValueName.clear();
  ZuvProgramName.clear();
  ZuvWizardName.clear();
}

void ReadInternalMessage(TCustomIniFile& file, const QString& key, QString& text) {
  // The fallback is escaped because the result is unescaped whatever its source; without that, a
  // present text containing backslash sequences could come back altered.
  const QString value = file.ReadString(InternalMessageSection, key, EscapeCarriageReturns(text));
  text = UnescapeCarriageReturns(value);
}

void LoadInternalMessages(TCustomIniFile& file) {
  const QString info = QStringLiteral("Info");
  // Font size and name fall back to 0 and empty, not to their present values, so a file without
  // them drops the previous language's font.
  LanguageFontSize = file.ReadInteger(info, QStringLiteral("GlobalFontSize"), 0);
  LanguageFontName = file.ReadString(info, QStringLiteral("GlobalFontName"), QString());

  const int codePage = file.ReadInteger(InternalMessageSection, QStringLiteral("DefaultCodePage"),
                                        static_cast<int>(GetDefaultCodePage()));
  // An unknown page is refused by the code-page layer and the present one stays.
  SetDefaultCodePage(codePage < 0 ? GetACP() : static_cast<UINT>(codePage));
  LanguageCharset = file.ReadInteger(InternalMessageSection, QStringLiteral("DefaultCharSet"), LanguageCharset);

  for (const auto& e : MessageTextTable()) ReadChecked(file, QString::fromUtf16(e.Key), e.Default, *e.Text);
  for (const auto& l : MessageListTable()) {
    // ReadMessageList writes into the live array, so a copy is taken to restore from. Items are
    // judged one by one: a mismatched one returns to its earlier text while its neighbours keep
    // their translation.
    std::vector<QString> before(l.Items, l.Items + l.Count);
    ReadMessageList(file, QString::fromUtf16(l.Prefix), l.Items, l.Count - 1);
    for (int i = 0; i < l.Count; ++i)
      if (!FormatCompatible(QString::fromUtf16(l.Defaults[i]), l.Items[i])) l.Items[i] = before[i];
  }
}

void LoadMessageUrls(TCustomIniFile& file) {
  // The addresses are opened in the browser: only web addresses may replace them.
  auto webOnly = [](QString& url, const QString& before) {
    if (!url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) &&
        !url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
      url = before;
  };
  // Saved because the read overwrites the variable. A value without a web scheme, an empty one
  // included, is replaced by this copy.
  const QString intro = AutoUpdateIntroUrl2;
  ReadInternalMessage(file, QStringLiteral("AutoUpdateIntroUrl2"), AutoUpdateIntroUrl2);
  webOnly(AutoUpdateIntroUrl2, intro);
  // The table is searched by address to find the key and default belonging to each of these
  // variables.
  for (QString* text : {&ZuvHelpUrl, &OnlineCodecSearchUrl, &ZuvuHomeUrl, &ZuvuZipUrlListUrl, &ZuvuWebUrlListUrl})
    for (const auto& e : MessageTextTable())
      if (e.Text == text) {
        const QString before = *text;
        ReadChecked(file, QString::fromUtf16(e.Key), e.Default, *e.Text);
        webOnly(*text, before);
      }
}
