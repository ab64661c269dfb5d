#pragma once
#include "platform/win32/Program.h"

// The library lives beside the program.
struct TBassFolder {
  TBassFolder() { SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin/")); }
  ~TBassFolder() { SetProgramFolder(QString()); }
};
