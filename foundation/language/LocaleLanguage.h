#pragma once
// The user's locale language as a primary language number (the numbering language files are
// chosen by: 9 English, 17 Japanese, 18 Korean, ...), read once from the system locale.
#include <QLocale>

constexpr int LangKorean = 0x12;
constexpr int LangEnglish = 0x09;
constexpr int LangChinese = 0x04;

// The number of a Qt language; English for a language without one.
int PrimaryLanguageOf(QLocale::Language language);
int UserLocaleLanguage();
// Tests pin the locale; a negative value returns to the system's.
void SetUserLocaleLanguage(int language);
// Traditional Chinese (the Big5 code page) rather than simplified.
bool UserLocaleIsBig5();
