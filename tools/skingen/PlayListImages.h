#pragma once
// The built-in skin's playlist window: its frame "PlayList.Bmp", its buttons, its scroll bar
// and its layout "PlayList.ini".
#include <QByteArray>
#include <QImage>
#include <functional>
#include <utility>
#include <vector>

std::vector<std::pair<QByteArray, QByteArray>> PlayListImages(const std::function<QByteArray(const QImage&)>& bmp);
