#pragma once
// One member of a RAR archive extracted into memory, through the UnRAR library loaded by name.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include "foundation/zip/UnrarApi.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/WinTypes.h"

class TRARReader {
 public:
  TRARReader();
  ~TRARReader();
  TRARReader(const TRARReader&) = delete;
  TRARReader& operator=(const TRARReader&) = delete;

  // Loads the library and opens the archive for extraction.
  bool LoadRarFile(const QString& FileName);
  // Every entry's name in archive order, from the current entry on; the result is always false.
  bool GetFileList(QStringList& List);
  // The first member whose name contains ext (ignoring case), into FStream.
  bool OpenFileAtArchive(const QString& ext);
  // The member after index others, into FStream.
  bool OpenFileAtArchiveByIndex(int index);

  // The extracted member; a caller may take it over.
  std::unique_ptr<TMemoryStream> FStream;

 private:
  void close();
  bool extract(const std::function<bool(const QString& name, int index)>& chosen);

  unrar::TOpenArchiveEx RAROpenArchiveEx = nullptr;
  unrar::TCloseArchive RARCloseArchive = nullptr;
  unrar::TReadHeaderEx RARReadHeaderEx = nullptr;
  unrar::TProcessFile RARProcessFile = nullptr;
  unrar::TSetCallback RARSetCallback = nullptr;
  HMODULE FHandle = nullptr;
  void* FRarHan = nullptr;
};
