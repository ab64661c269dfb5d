// Second process for the shared-memory test: opens the block by name the way the single-instance
// check does, prints "<new|existing> <slot0> <slot1>" and stores its argument in slot 2.
#include <cstdio>
#include <cstdlib>
#include "platform/win32/SharedMemory.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 12, QString::fromLocal8Bit(argv[1]));
  if (!h) return 3;
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  auto* block = static_cast<volatile DWORD*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 12));
  if (!block) return 4;
  std::printf("%s %u %u\n", existed ? "existing" : "new", unsigned(block[0]), unsigned(block[1]));
  block[2] = DWORD(std::strtoul(argv[2], nullptr, 10));
  UnmapViewOfFile(const_cast<DWORD*>(block));
  CloseHandle(h);
  return 0;
}
