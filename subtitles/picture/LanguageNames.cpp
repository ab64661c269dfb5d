// The language names of VobSub "id:" lines.
#include "subtitles/picture/VobSubIndexLines.h"

#include <iterator>

namespace {
// Both pointers refer to string literals, which live as long as the program, so the table can be
// constexpr and needs no building at start.
struct TLanguageRow {
  // Kept in lower case, because the lookup lowers its input and then compares exactly; a row
  // written "EN" would match nothing.
  const char* code;
  // Plain ASCII, read back as Latin-1: one byte becomes one character, so a UTF-8 accent here
  // would come out as two. Some names hold a comma or semicolon, so neither separates names in a
  // joined list.
  const char* name;
};
// Includes the old codes "in", "iw", "ji", "jw", "mo" and "sh" beside their successors.
constexpr TLanguageRow kLanguages[] = {
    {"--", "(Not detected)"}, {"cc", "Closed Caption"}, {"aa", "Afar"}, {"ab", "Abkhazian"}, {"af", "Afrikaans"},
    {"am", "Amharic"}, {"ar", "Arabic"}, {"as", "Assamese"}, {"ay", "Aymara"}, {"az", "Azerbaijani"},
    {"ba", "Bashkir"}, {"be", "Byelorussian"}, {"bg", "Bulgarian"}, {"bh", "Bihari"}, {"bi", "Bislama"},
    {"bn", "Bengali; Bangla"}, {"bo", "Tibetan"}, {"br", "Breton"}, {"ca", "Catalan"}, {"co", "Corsican"},
    {"cs", "Czech"}, {"cy", "Welsh"}, {"da", "Danish"}, {"de", "German"}, {"dz", "Bhutani"},
    {"el", "Greek"}, {"en", "English"}, {"eo", "Esperanto"}, {"es", "Spanish"}, {"et", "Estonian"},
    {"eu", "Basque"}, {"fa", "Persian"}, {"fi", "Finnish"}, {"fj", "Fiji"}, {"fo", "Faroese"},
    {"fr", "French"}, {"fy", "Frisian"}, {"ga", "Irish"}, {"gd", "Scots Gaelic"}, {"gl", "Galician"},
    {"gn", "Guarani"}, {"gu", "Gujarati"}, {"ha", "Hausa"}, {"he", "Hebrew"}, {"hi", "Hindi"},
    {"hr", "Croatian"}, {"hu", "Hungarian"}, {"hy", "Armenian"}, {"ia", "Interlingua"}, {"id", "Indonesian"},
    {"ie", "Interlingue"}, {"ik", "Inupiak"}, {"in", "Indonesian"}, {"is", "Icelandic"}, {"it", "Italian"},
    {"iu", "Inuktitut"}, {"iw", "Hebrew"}, {"ja", "Japanese"}, {"ji", "Yiddish"}, {"jw", "Javanese"},
    {"ka", "Georgian"}, {"kk", "Kazakh"}, {"kl", "Greenlandic"}, {"km", "Cambodian"}, {"kn", "Kannada"},
    {"ko", "Korean"}, {"ks", "Kashmiri"}, {"ku", "Kurdish"}, {"ky", "Kirghiz"}, {"la", "Latin"},
    {"ln", "Lingala"}, {"lo", "Laothian"}, {"lt", "Lithuanian"}, {"lv", "Latvian, Lettish"}, {"mg", "Malagasy"},
    {"mi", "Maori"}, {"mk", "Macedonian"}, {"ml", "Malayalam"}, {"mn", "Mongolian"}, {"mo", "Moldavian"},
    {"mr", "Marathi"}, {"ms", "Malay"}, {"mt", "Maltese"}, {"my", "Burmese"}, {"na", "Nauru"},
    {"ne", "Nepali"}, {"nl", "Dutch"}, {"no", "Norwegian"}, {"oc", "Occitan"}, {"om", "(Afan) Oromo"},
    {"or", "Oriya"}, {"pa", "Punjabi"}, {"pl", "Polish"}, {"ps", "Pashto, Pushto"}, {"pt", "Portuguese"},
    {"qu", "Quechua"}, {"rm", "Rhaeto-Romance"}, {"rn", "Kirundi"}, {"ro", "Romanian"}, {"ru", "Russian"},
    {"rw", "Kinyarwanda"}, {"sa", "Sanskrit"}, {"sd", "Sindhi"}, {"sg", "Sangho"}, {"sh", "Serbo-Croatian"},
    {"si", "Sinhalese"}, {"sk", "Slovak"}, {"sl", "Slovenian"}, {"sm", "Samoan"}, {"sn", "Shona"},
    {"so", "Somali"}, {"sq", "Albanian"}, {"sr", "Serbian"}, {"ss", "Siswati"}, {"st", "Sesotho"},
    {"su", "Sundanese"}, {"sv", "Swedish"}, {"sw", "Swahili"}, {"ta", "Tamil"}, {"te", "Telugu"},
    {"tg", "Tajik"}, {"th", "Thai"}, {"ti", "Tigrinya"}, {"tk", "Turkmen"}, {"tl", "Tagalog"},
    {"tn", "Setswana"}, {"to", "Tonga"}, {"tr", "Turkish"}, {"ts", "Tsonga"}, {"tt", "Tatar"},
    {"tw", "Twi"}, {"ug", "Uighur"}, {"uk", "Ukrainian"}, {"ur", "Urdu"}, {"uz", "Uzbek"},
    {"vi", "Vietnamese"}, {"vo", "Volapuk"}, {"wo", "Wolof"}, {"xh", "Xhosa"}, {"yi", "Yiddish"},
    {"yo", "Yoruba"}, {"za", "Zhuang"}, {"zh", "Chinese"}, {"zu", "Zulu"},
};
// Adding or dropping a row stops the build until this count is changed too. It does not notice a
// code that is repeated or mistyped.
static_assert(std::size(kLanguages) == 144);
}  // namespace

// The whole code must match: " EN " becomes "en" and gives "English", while "eng" finds nothing.
// Names do not lead back to one code, as "he" and "iw" both give "Hebrew".
QString LanguageNameOfCode(const QString& Code) {
  // Works on a changed copy; the caller's string keeps its spaces and case.
  const QString key = Code.trimmed().toLower();
  // A plain scan, so the rows need no sorting; of two rows with the same code only the first would
  // be found.
  for (const TLanguageRow& row : kLanguages)
    if (key == QLatin1String(row.code)) return QString::fromLatin1(row.name);
  // The same text as the "--" row, so a caller cannot tell an unknown or empty code from an
  // explicit "--".
  return QStringLiteral("(Not detected)");
}
