#pragma once
// The user's DVD options, as a DVD open reads them.
#include <QString>

struct TDvdOptions {
  int usingPath = 0, navigator = 0, continuePlay = 1, menuLang = 0, audioLang = 0, subtitleLang = 0;
  QString pathName;
  bool notuseVidTrans = false, notuseAudTrans = false, showCaption = false;
};

TDvdOptions ReadDvdOptions();
