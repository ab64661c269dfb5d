#pragma once
// The texts of the graph result window: the media types of a pin nothing could render, the hex
// dump of a file's first kilobyte, the playback part and the codec search address.
#include <QString>
#include <QStringList>
#include "platform/win32/Guid.h"

struct TDeadEnd;
class TCustomGraphBuilder;

// The values the media-type dumps leave behind, for the codec search.
struct TDumpState {
  int Ftype = 0;  // 1 video, 2 audio, 0 other: of the last dumped type
  GUID FSubType = GUID_NULL;  // of the first dumped type
  QString FVideoFCC, FAudioFCC;
};

// The "BINARY INFO" header and 64 lines of 16 bytes; "File does not exist!" for an unreadable
// file. True when the file could be read.
bool BinaryInfo(QStringList& lines, const QString& fileName);

// The reports of the window, each followed by the file and system report and the main window's
// playback information: the types of one dead end, and the bytes of a file (its header and
// "File does not exist!" alone when it cannot be read).
QStringList DeadEndReport(const TDeadEnd& deadEnd, const QString& fileName, const QStringList& playbackInfo,
                          TDumpState& state);
QStringList BinaryReport(const QString& fileName, const QStringList& playbackInfo);

// The report the window shows first: the first dead end's, else an existing file's bytes.
QStringList GraphResultReport(TCustomGraphBuilder* builder, const QString& fileName, const QStringList& playbackInfo,
                              TDumpState& state);

// The maker's codec page for a subtype: FourCC letters upper-cased, "VGM2" files by their own id.
QString CodecSearchAddress(const TDumpState& state, const QString& fileName);
