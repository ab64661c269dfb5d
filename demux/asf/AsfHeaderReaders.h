#pragma once
// Two readers of the ASF header that need no demuxer: how well a file seeks, and its lyrics and
// script commands as SAMI caption lines.
#include <QString>
#include <QStringList>

class TStream;

// 0: not ASF; 1: ASF without a usable index; 2: ASF that can be sought.
int GetAsfSeekMode(TStream* stream);
// The same for a file opened for reading with sharing; -1 when it cannot be opened.
int GetAsfFileSeekMode(const QString& fileName);
// Appends "<SYNC Start=n><P Class=KRCC>\r" lines: lyrics numbered from 1572864000, script
// commands at their time less 3000 ms. A nil stream opens the file by name. Nothing is reported.
void ReadAsfLyrics(TStream* stream, const QString& fileName, QStringList& lines);
