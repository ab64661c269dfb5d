#pragma once
// The locales the system knows, by Windows locale id and display name (what an enumeration of
// the system's locales gives): DVD menus and streams name their languages by these ids.
#include <QString>
#include <vector>

struct TSystemLocale {
  int id;        // the Windows locale id (language in the low 10 bits, sub-language above)
  QString name;  // "Korean (South Korea)"
};

// In the system's order (by id).
const std::vector<TSystemLocale>& SystemLocales();
