#pragma once
// The format chooser: a dialog of the format tags and their formats, starting at a given format.
#include <QByteArray>
#include <QString>
#include "outside/acm/AcmApi.h"

struct TAcmChoice {
  QByteArray wfx;  // empty when cancelled
  QString tagName, formatName;
};

TAcmChoice ChooseAcmFormat(HWND owner, const WAVEFORMATEX& start);
