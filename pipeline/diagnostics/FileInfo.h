#pragma once
// The MediaInfo analysis of a media file as text, and the description of this computer for
// problem reports (processors, system, display, memory, code page, instruction sets, processes).
#include <QString>
#include <QStringList>
#include <cstdint>

struct TWinVerInfo {
  QString WinID;  // WinName + "(Version major.minor Build build) " + ServicePack
  QString WinName;
  std::uint32_t Version[3] = {0, 0, 0};  // major, minor, build (low 16 bits)
  QString ServicePack;
};

// The complete name, then per stream "  " + its heading ("Video #1") and per shown parameter
// "    " + name + " : " + value and measure. Empty without the library or the file.
void MediaInfoToStrings(QStringList& list, const QString& fileName);
// Makes the report of a file that is likely to be asked for soon (the next of a list), on a
// thread of its own; MediaInfoToStrings then finds it, or waits for it.
void ReadMediaInfoAhead(const QString& fileName);
// Waits (a few seconds at most) for a report still being read ahead: the library it is read with
// goes at the program's end.
void FinishMediaInfoReads();

// Appends the file report of fileName (else of the medium playing) and the system report.
// Nothing at all without the MediaInfo library.
void BuildSystemReport(QStringList& lines, const QString& fileName);

// The platform's Windows version; the name is the system's and the "service pack" its kernel.
void GetWinVerInfo(TWinVerInfo& info);

// Processor i as "%dMHz, " + model name + ", " + identifier; empty past the last one.
QString ProcessorDescription(int index);
// "9.0c(4.09.00.0904)" for a known DirectX version text, else the text itself.
QString DirectXVersionName(const QString& version);
