#pragma once
// The built-in skin's pictures for the menus drawn over the video: the title bar (normal and
// highlighted), the control bar in its twelve highlight states, the seek bar and its tip and
// the volume tip.
#include <QByteArray>
#include <utility>
#include <vector>

// (file name, BMP bytes) pairs; Bmp encodes a picture as the skin stores it.
std::vector<std::pair<QByteArray, QByteArray>> OsdMenuImages(QByteArray (*Bmp)(const class QImage&));
