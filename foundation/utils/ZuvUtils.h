#pragma once
// Text scanning and number helpers used by the subtitle, playlist and cue-sheet readers,
// the program's temporary folder, and WAVE format tag names.
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <variant>
#include "platform/vcl/SysUtils.h"


// Folder of the program's own temporary files inside the temporary folder (with its separator).
extern QString ProgramTempFolderName;
extern bool IsVistaOrLater;
void InitializeZuvUtils();
void FinalizeZuvUtils();

QString CollapseSpaces(const QString& text);
// Cuts up to the next delimiter from the 1-based index and moves the index behind it.
QString StrFind(const QString& text, QChar delimiter, int& index);

// One destination of StrScanFormat; nullptr skips the field but still counts it.
using TScanTarget = std::variant<std::nullptr_t, std::int32_t*, double*, QString*>;
int StrScanFormat(const QString& text, const QString& format, std::initializer_list<TScanTarget> targets);

double ParseLooseFloat(const QString& text);  // raises EConvertError
double StrToFloatDefLoose(const QString& text, double def);

QString GetTempFolder();
QString GetTempFileInProgramFolder();
// A new file of the user's own temporary folder (created exclusively, readable by the user only)
// named with the extension and holding data; empty when it could not be written.
QString WriteTempFileInProgramFolder(const QByteArray& data, const QString& extension);

QString WaveFormatTagName(std::uint16_t tag);

// The run time's float conversion under the program's decimal separator.
bool TryStrToFloat(const QString& text, double& value, QChar decimalSeparator = u'.');
