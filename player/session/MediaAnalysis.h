#pragma once
// What a start reads off a medium's MediaInfo report (the lines of MediaInfoToStrings): whether
// its video has a variable frame rate, and its frame rate.
#include <QStringList>

// The number a report value starts with ("23.976 (24000/1001) FPS" gives 23.976); 0 when none.
double ParseLeadingNumber(const QString& text);
// The first video section decides: a bit rate mode that names neither "Constant" nor "Variable",
// a nominal rate other than the actual one, or a second video stream.
bool ReportShowsVariableFrameRate(const QStringList& report);
// The first video section's "Frame rate", else its "Nominal frame rate"; 0 when neither.
double ReportFrameRate(const QStringList& report);
// The container code of a local file (DetectMediaFormat's; 0 when it cannot be read).
int SniffContainer(const QString& file);
// The report shows a stream (video, audio or a picture) in a file whose general format is not
// an executable's.
bool ReportShowsAStream(const QStringList& report);
