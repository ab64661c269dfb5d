#pragma once
// The information files of a DVD checked before libdvdnav reads them. The library trusts their
// tables: a table cut short, a count past its bytes or a chapter that names a program its chain
// does not have makes it free twice, read past its buffers or abort. A disc whose files do not
// hold together is refused instead.
#include <QByteArray>
#include <QString>
#include <vector>

// The disc at location (a folder, an image or a device, as libdvdread opens it); why names the
// first fault found.
bool CheckDvdInformation(const QString& location, QString* why = nullptr);

// The same over the files' bytes: VIDEO_TS.IFO, then each title set's VTS_nn_0.IFO in order (an
// empty one for a file that cannot be read).
bool CheckDvdInformationFiles(const QByteArray& vmg, const std::vector<QByteArray>& titleSets, QString* why = nullptr);
