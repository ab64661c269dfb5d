#pragma once
// Language files: the line-break escape of their values and the reading of numbered message
// lists from section "InternalMessage". Window translation is in TranslateForm.h.
//
// In a language file the three characters "#13" stand for a line break.
#include "platform/vcl/IniFiles.h"
#include <QString>
#include <array>
#include <cstddef>

inline const QString InternalMessageSection = QStringLiteral("InternalMessage");

// CR LF -> "#13".
QString EscapeLineBreaks(const QString& text);
// Every CR -> "#13" (a following LF stays).
QString EscapeCarriageReturns(const QString& text);
// "#13" -> CR LF.
QString UnescapeLineBreaks(const QString& text);
// "#13" -> CR.
QString UnescapeCarriageReturns(const QString& text);

// Reads prefix + i (decimal) for i = 0 .. highIndex from "InternalMessage", each with the
// element's present text (escaped) as the default, and stores the unescaped value back.
void ReadMessageList(TCustomIniFile& file, const QString& prefix, QString* texts, int highIndex);

template <std::size_t N>
void ReadMessageList(TCustomIniFile& file, const QString& prefix, std::array<QString, N>& texts) {
  ReadMessageList(file, prefix, texts.data(), static_cast<int>(N) - 1);
}
