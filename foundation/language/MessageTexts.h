#pragma once
// The program-wide message texts, one global per key of section "InternalMessage" (the rows of
// MessageTable.inc), the language-wide font and character-set settings, and their loading from
// a language file.
//
// Every text starts with its built-in Korean default. A language load replaces texts key by key
// and keeps what a text held when the file lacks its key. A format text (one with placeholders,
// see MessageFormat.h) is only replaced by a value that takes the same arguments.
#include "platform/vcl/IniFiles.h"
#include <QString>
#include <array>
#include <vector>

#define ZUV_TEXT(name, key, def) extern QString name;
#define ZUV_LIST(name, key, count, ...) extern std::array<QString, count> name;
#include "foundation/language/MessageTable.inc"
#undef ZUV_TEXT
#undef ZUV_LIST

// Read by the bootstrap's address override only (not part of a language).
extern QString AutoUpdateIntroUrl2;

// Language font size (only values above 4 are applied), font name (empty: none) and character
// set (129 = Korean), as the last language load left them.
extern int LanguageFontSize;
extern QString LanguageFontName;
extern int LanguageCharset;

// Module constants that no language replaces.
extern QString ZuvBackupValueName;  // "ZuvBackup.bak"
extern QString ZuvProgramName;      // "Rerudoza"
extern QString ZuvWizardName;       // "ZuvWizard"

// Reads key from "InternalMessage" with text's present value (escaped) as the default and stores
// the unescaped result back into text.
void ReadInternalMessage(TCustomIniFile& file, const QString& key, QString& text);

// Applies a language file: "Info" GlobalFontSize / GlobalFontName, "InternalMessage"
// DefaultCodePage (negative: the system ANSI code page) and DefaultCharSet, then every text.
void LoadInternalMessages(TCustomIniFile& file);

// Lets an installation file override the six web addresses; only http(s) addresses count.
void LoadMessageUrls(TCustomIniFile& file);

// Module start: every text, the language settings and the constants to their start values.
// Runs at program start by itself; call it again to return to the built-in language.
void InitializeMessageTexts();
// Module end: frees the command vocabulary and releases every text and constant.
void FinalizeMessageTexts();

// The table rows, for tools and checks.
struct TMessageTextEntry {
  const char* Name;  // the global's name
  const char16_t* Key;
  const char16_t* Default;
  QString* Text;
};
struct TMessageListEntry {
  const char* Name;
  const char16_t* Prefix;
  int Count;
  const char16_t* const* Defaults;
  QString* Items;
};
const std::vector<TMessageTextEntry>& MessageTextTable();
// The text when a language load replaced the global's built-in default, else own (a window that
// shows its own built-in words until a language says otherwise).
QString TranslatedOr(const QString& text, const QString& own);
// The present text of a single-text key (compared without case); empty for an unknown key.
QString MessageTextOf(const QString& key);
const std::vector<TMessageListEntry>& MessageListTable();
