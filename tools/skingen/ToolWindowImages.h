#pragma once
// The built-in skin's tool windows: the playlist window's frame "PlayList.Bmp", its buttons,
// scroll bar and layout "PlayList.ini"; the control box's frame "CtrlBox.Bmp", buttons, slider
// thumbs, page pictures and "ControlBox.ini".
#include <QByteArray>
#include <QImage>
#include <functional>
#include <utility>
#include <vector>

std::vector<std::pair<QByteArray, QByteArray>> PlayListImages(const std::function<QByteArray(const QImage&)>& bmp);
std::vector<std::pair<QByteArray, QByteArray>> ControlBoxImages(const std::function<QByteArray(const QImage&)>& bmp);
