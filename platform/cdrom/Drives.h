#pragma once
// Drive letters over a system that has none. "ZUV_DRIVE_<L>=PATH" maps letter L to a device, a
// CD or DVD image (.cue/.bin, .toc, .nrg, .iso) or a folder standing for a mounted disc; the
// optical devices /dev/sr0, /dev/sr1, ... are D:, E:, ... for letters the environment leaves.
#include <QString>
#include <QStringList>

// What letter stands for: a device, an image or a folder; empty when nothing.
QString DriveTarget(QChar letter);
// The folder holding the disc's files: a mapped folder, or where the device or image is
// mounted; empty when none is.
QString DriveRootFolder(QChar letter);
// The letters that name something present, in order.
QStringList PresentDriveLetters();
// The letter of "\\.\D:", "D:\...", "D:" and the like (upper case); a null QChar otherwise.
QChar DriveLetterOf(const QString& path);
