/*
 * Maps a named block of memory that processes using the same name share. Name and size are set
 * first, then SetActive opens or closes the mapping; while it is active, a change to either is
 * refused with a message box.
 */
#include "foundation/startup/SharedMem.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Handle.h"
#include "platform/win32/SharedMemory.h"

TSharedMem::TSharedMem(QObject* AOwner) : QObject(AOwner) {}

TSharedMem::~TSharedMem() { Close(); }

void TSharedMem::SetMapName(const QString& value) {
  if (FActive) {
    MessageBoxW(nullptr, QStringLiteral("Can't Change MapName in Active"), QString(), MB_OK);
    return;
  }
  FMapName = value;
}

void TSharedMem::SetSize(std::int32_t value) {
  if (FActive) {
    MessageBoxW(nullptr, QStringLiteral("Can't Change Size in Active"), QString(), MB_OK);
    return;
  }
  FSize = value;
}

void TSharedMem::SetActive(bool value) {
  if (value == FActive) return;
  if (value)
    Open();
  else
    Close();
}

void TSharedMem::Open() {
  // A size below 1 cannot be mapped; the mapping call reports it as a parameter error.
  const DWORD size = FSize > 0 ? static_cast<DWORD>(FSize) : 0;
  // If the name is already mapped, this opens the existing block with its contents, which is how a
  // later start sees the first one's slots.
  HANDLE handle = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, FMapName);
  if (!handle)
    throw Exception(QStringLiteral("Error creating FileMapping memory %1 (%2)").arg(FMapName).arg(GetLastError()));
  void* view = MapViewOfFile(handle, FILE_MAP_WRITE, 0, 0, size);
  if (!view) {
    // Saved first, because CloseHandle may overwrite the last error.
    const DWORD error = GetLastError();
    CloseHandle(handle);
    throw Exception(QStringLiteral("Error creating MapViewOfFile memory %1 (%2)").arg(FMapName).arg(error));
  }
  // Set only after both calls succeed, so a throw leaves the object inactive and Close has nothing
  // to release.
  FHandle = handle;
  FBuffer = view;
  FActive = true;
}

void TSharedMem::Close() {
  if (!FActive) return;
  UnmapViewOfFile(FBuffer);
  CloseHandle(FHandle);
  FBuffer = nullptr;
  FHandle = nullptr;
  FActive = false;
}
