/*
 * Turns a fixed table of Windows locale ids and Qt language and territory codes into a list of ids
 * with readable names. The table is compiled in, so the result does not depend on the locales
 * installed on the machine. The list is built on the first call to SystemLocales() and shared by
 * later callers.
 */
#include "platform/win32/SystemLocales.h"
#include <QLocale>

namespace {

// Pairs a Windows id with the Qt codes that name it. Only the enum values are kept, so the table
// can be constexpr; the strings are made later.
struct TLocaleRow {
  // The low 10 bits give the language and the bits above them the sub-language. 0x0407, 0x0807 and
  // 0x0C07 share language 0x07 (German) with sub-languages 1, 2 and 3: Germany, Switzerland and
  // Austria.
  int id;
  QLocale::Language language;
  QLocale::Territory territory;
};

// Keep the rows in ascending id order: nothing sorts them later, and callers are promised a list
// ordered by id. Rows of one language are therefore spread out, as with Spanish at 0x040A, 0x080A
// and 0x2C0A. Sub-language 1 is not necessarily the country the language is named after: 0x0416 is
// Portuguese for Brazil, while Portugal is 0x0816.
constexpr TLocaleRow kLocales[] = {
    {0x0401, QLocale::Arabic, QLocale::SaudiArabia},       {0x0402, QLocale::Bulgarian, QLocale::Bulgaria},
    {0x0403, QLocale::Catalan, QLocale::Spain},            {0x0404, QLocale::Chinese, QLocale::Taiwan},
    {0x0405, QLocale::Czech, QLocale::CzechRepublic},      {0x0406, QLocale::Danish, QLocale::Denmark},
    {0x0407, QLocale::German, QLocale::Germany},           {0x0408, QLocale::Greek, QLocale::Greece},
    {0x0409, QLocale::English, QLocale::UnitedStates},     {0x040A, QLocale::Spanish, QLocale::Spain},
    {0x040B, QLocale::Finnish, QLocale::Finland},          {0x040C, QLocale::French, QLocale::France},
    {0x040D, QLocale::Hebrew, QLocale::Israel},            {0x040E, QLocale::Hungarian, QLocale::Hungary},
    {0x040F, QLocale::Icelandic, QLocale::Iceland},        {0x0410, QLocale::Italian, QLocale::Italy},
    {0x0411, QLocale::Japanese, QLocale::Japan},           {0x0412, QLocale::Korean, QLocale::SouthKorea},
    {0x0413, QLocale::Dutch, QLocale::Netherlands},        {0x0414, QLocale::NorwegianBokmal, QLocale::Norway},
    {0x0415, QLocale::Polish, QLocale::Poland},            {0x0416, QLocale::Portuguese, QLocale::Brazil},
    {0x0418, QLocale::Romanian, QLocale::Romania},         {0x0419, QLocale::Russian, QLocale::Russia},
    {0x041A, QLocale::Croatian, QLocale::Croatia},         {0x041B, QLocale::Slovak, QLocale::Slovakia},
    {0x041D, QLocale::Swedish, QLocale::Sweden},           {0x041E, QLocale::Thai, QLocale::Thailand},
    {0x041F, QLocale::Turkish, QLocale::Turkey},           {0x0420, QLocale::Urdu, QLocale::Pakistan},
    {0x0421, QLocale::Indonesian, QLocale::Indonesia},     {0x0422, QLocale::Ukrainian, QLocale::Ukraine},
    {0x0423, QLocale::Belarusian, QLocale::Belarus},       {0x0424, QLocale::Slovenian, QLocale::Slovenia},
    {0x0425, QLocale::Estonian, QLocale::Estonia},         {0x0426, QLocale::Latvian, QLocale::Latvia},
    {0x0427, QLocale::Lithuanian, QLocale::Lithuania},     {0x0429, QLocale::Persian, QLocale::Iran},
    {0x042A, QLocale::Vietnamese, QLocale::Vietnam},       {0x042B, QLocale::Armenian, QLocale::Armenia},
    {0x042D, QLocale::Basque, QLocale::Spain},             {0x042F, QLocale::Macedonian, QLocale::Macedonia},
    {0x0436, QLocale::Afrikaans, QLocale::SouthAfrica},    {0x0437, QLocale::Georgian, QLocale::Georgia},
    {0x0439, QLocale::Hindi, QLocale::India},              {0x043E, QLocale::Malay, QLocale::Malaysia},
    {0x043F, QLocale::Kazakh, QLocale::Kazakhstan},        {0x0441, QLocale::Swahili, QLocale::Kenya},
    {0x0445, QLocale::Bengali, QLocale::India},            {0x0449, QLocale::Tamil, QLocale::India},
    {0x0450, QLocale::Mongolian, QLocale::Mongolia},       {0x0456, QLocale::Galician, QLocale::Spain},
    {0x0464, QLocale::Filipino, QLocale::Philippines},     {0x0804, QLocale::Chinese, QLocale::China},
    {0x0807, QLocale::German, QLocale::Switzerland},       {0x0809, QLocale::English, QLocale::UnitedKingdom},
    {0x080A, QLocale::Spanish, QLocale::Mexico},           {0x080C, QLocale::French, QLocale::Belgium},
    {0x0810, QLocale::Italian, QLocale::Switzerland},      {0x0813, QLocale::Dutch, QLocale::Belgium},
    {0x0816, QLocale::Portuguese, QLocale::Portugal},      {0x0C04, QLocale::Chinese, QLocale::HongKong},
    {0x0C07, QLocale::German, QLocale::Austria},           {0x0C09, QLocale::English, QLocale::Australia},
    {0x0C0C, QLocale::French, QLocale::Canada},            {0x1004, QLocale::Chinese, QLocale::Singapore},
    {0x1009, QLocale::English, QLocale::Canada},           {0x100C, QLocale::French, QLocale::Switzerland},
    {0x1409, QLocale::English, QLocale::NewZealand},       {0x1809, QLocale::English, QLocale::Ireland},
    {0x2C0A, QLocale::Spanish, QLocale::Argentina},        {0x4009, QLocale::English, QLocale::India},
};

}  // namespace

const std::vector<TSystemLocale>& SystemLocales() {
  // A function-local static is initialised once even when several threads make the first call
  // together, and it avoids depending on the initialisation order of other globals. The reference
  // returned stays valid until static destruction at exit.
  static const std::vector<TSystemLocale> locales = [] {
    std::vector<TSystemLocale> list;
    // The names come from Qt's static lookups, which give English text whatever the current
    // locale. Row 0x0C07 becomes "German (Austria)".
    for (const TLocaleRow& row : kLocales)
      list.push_back({row.id, QLocale::languageToString(row.language) + QStringLiteral(" (") +
                                  QLocale::territoryToString(row.territory) + u')'});
    return list;
  }();
  return locales;
}
