#pragma once
// QuickTime's sound converter stand-in ("QuickTime.qts", "qtmlClient.dll") over the codec library's
// QDesign, QCELP and Apple Lossless decoders.

void RegisterQuickTimeModules();
