#pragma once
// Small stateless text helpers: command-line splitting, play-time and size texts, script and
// URL escaping, extension masks.
#include <QByteArray>
#include <QString>
#include <cstdint>

// Splits off the first word or quoted text (quotes kept); rest keeps its leading blank.
void QuoteSplit(const QString& command, QString& first, QString& rest);
QString SecondsToTimeText(std::int64_t seconds);
QString FormatPlayTime(std::int64_t seconds, bool plain, bool isShort);
QString FormatProgressText(int mode, bool withPercent, bool inSeconds, bool isShort, std::int64_t position,
                           std::int64_t total);
QString FileSizeText(const QString& fileName);
QString EscapeScriptString(const QString& text);
QString UrlEncode(const QByteArray& text);
bool MatchExtensionMask(const QString& masks, const QString& name);
// Orders entries by the integers stored as their objects.
int CompareByObjectValue(std::intptr_t value1, std::intptr_t value2);

// A numbered menu entry's access key: "&1 - " .. "&9 - ", "&0 - ", then "&A - ", "&B - " ...
QString AccessKeyPrefix(int position);

// "%.0n": an integer with the user's thousands separator.
QString FormatThousands(std::int64_t value);
