#pragma once
// A disc's tracks and folders, for the disc opens and the open menu.
#include <QString>
#include "foundation/strings/MyWideStrings.h"

// The folder a drive root's files are in ("D:\" stands for its device's mount point or the folder
// it is mapped to); other paths come back with a trailing separator.
QString DiscRootFolder(const QString& root);
// A video CD's track files under a disc's root, in the order the disc formats name them.
void VideoCDTracks(const QString& root, TMyWideStrings& list);
// The tracks on the disc in the drive a root names, audio or not; 0 when none can be read.
int GetCDAudioTrackCount(const QString& root);
