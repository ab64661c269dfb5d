#pragma once
// The encoder plug-ins of a folder, one entry per output type each offers.
#include <QString>
#include <vector>
#include "audio/capture/EncoderPluginApi.h"
#include "platform/win32/WinTypes.h"

struct TEncoderData {
  HMODULE Hinst = nullptr;
  QString Descript;
  unsigned int FourCC = 0;
  TCreateAudio3 CreateAudio3 = nullptr;
  TConfigAudio3 ConfigAudio3 = nullptr;
  TFinishAudio3 FinishAudio3 = nullptr;
};
using TAudioEncoderArray = std::vector<TEncoderData>;

// Every "enc_*.so" of the folder (absolute paths only) that answers GetAudioTypes3.
void LoadEncoderList(const QString& Folder, TAudioEncoderArray& List);
void FreeEncoderList(TAudioEncoderArray& List);
// The type's output code as its three-letter file extension ("OGG ").
QString EncoderExtension(unsigned int fourCC);
