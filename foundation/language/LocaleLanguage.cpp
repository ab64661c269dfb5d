/*
 * Translates Qt's languages into primary language numbers and reports the one in force for the
 * user. UserLocaleLanguage answers with the pinned number if there is one and otherwise with the
 * system's, looked up once and kept. The Big5 question is answered from the code page and the
 * system locale and pays no attention to the pin.
 */
#include "foundation/language/LocaleLanguage.h"
#include <QHash>
#include "platform/win32/CodePage.h"

namespace {
// Negative means nothing is pinned; zero already counts as a pinned number.
int PinnedLanguage = -1;
}

int PrimaryLanguageOf(QLocale::Language language) {
  // Built on the first call and shared by later ones.
  static const QHash<int, int> numbers = {
      {QLocale::Arabic, 0x01},     {QLocale::Bulgarian, 0x02},  {QLocale::Catalan, 0x03},
      {QLocale::Chinese, 0x04},    {QLocale::Czech, 0x05},      {QLocale::Danish, 0x06},
      {QLocale::German, 0x07},     {QLocale::Greek, 0x08},      {QLocale::English, 0x09},
      {QLocale::Spanish, 0x0A},    {QLocale::Finnish, 0x0B},    {QLocale::French, 0x0C},
      {QLocale::Hebrew, 0x0D},     {QLocale::Hungarian, 0x0E},  {QLocale::Icelandic, 0x0F},
      {QLocale::Italian, 0x10},    {QLocale::Japanese, 0x11},   {QLocale::Korean, 0x12},
      {QLocale::Dutch, 0x13},      {QLocale::NorwegianBokmal, 0x14}, {QLocale::Polish, 0x15},
      {QLocale::Portuguese, 0x16}, {QLocale::Romanian, 0x18},   {QLocale::Russian, 0x19},
      {QLocale::Croatian, 0x1A},   {QLocale::Slovak, 0x1B},     {QLocale::Albanian, 0x1C},
      {QLocale::Swedish, 0x1D},    {QLocale::Thai, 0x1E},       {QLocale::Turkish, 0x1F},
      {QLocale::Urdu, 0x20},       {QLocale::Indonesian, 0x21}, {QLocale::Ukrainian, 0x22},
      {QLocale::Belarusian, 0x23}, {QLocale::Slovenian, 0x24},  {QLocale::Estonian, 0x25},
      {QLocale::Latvian, 0x26},    {QLocale::Lithuanian, 0x27}, {QLocale::Persian, 0x29},
      {QLocale::Vietnamese, 0x2A},
  };
  return numbers.value(int(language), LangEnglish);
}

int UserLocaleLanguage() {
  // Tested before the cached value, so pinning and unpinning take effect at once, even after the
  // system language has been looked up.
  if (PinnedLanguage >= 0) return PinnedLanguage;
  static const int system = PrimaryLanguageOf(QLocale::system().language());
  return system;
}

void SetUserLocaleLanguage(int language) { PinnedLanguage = language; }

bool UserLocaleIsBig5() {
  // Code page 950 settles it whatever the locale says. Otherwise both language and script must
  // match, since Chinese alone would also take in simplified.
  if (GetACP() == 950) return true;
  const QLocale l = QLocale::system();
  return l.language() == QLocale::Chinese && l.script() == QLocale::TraditionalChineseScript;
}
