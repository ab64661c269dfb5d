#pragma once
// The records and entry points of the UnRAR library as the RAR reader calls them; this
// program's own module answers them over libarchive.
#include <cstdint>

namespace unrar {
constexpr std::uint32_t OpenModeExtract = 1;
constexpr std::uint32_t SkipEntry = 0, TestEntry = 1;
constexpr std::uint32_t ProcessData = 1;  // callback message: a block of unpacked data
constexpr std::int32_t EndOfArchive = 10, BadData = 12, BadArchive = 13;

// 164 bytes, zeroed by the caller apart from the names and the mode.
#pragma pack(push, 4)
struct TOpenArchiveData {
  char* ArcName;
  char16_t* ArcNameW;
  std::uint32_t OpenMode;
  std::uint32_t OpenResult;
  char* CmtBuf;
  std::uint32_t CmtBufSize, CmtSize, CmtState, Flags;
  void* Callback;
  std::intptr_t UserData;
  std::uint8_t Reserved[100];
};
#pragma pack(pop)
static_assert(sizeof(TOpenArchiveData) == 164);

struct THeaderData {
  char ArcName[1024];
  char16_t ArcNameW[1024];
  char FileName[1024];
  char16_t FileNameW[1024];
  std::uint32_t Flags, PackSize, PackSizeHigh, UnpSize, UnpSizeHigh, HostOS, FileCRC, FileTime, UnpVer, Method, FileAttr;
  std::uint8_t Reserved[1024];
};

// (message, user data, address, size): 1 goes on.
using TCallback = int (*)(std::uint32_t msg, std::intptr_t userData, std::intptr_t address, std::intptr_t size);
using TOpenArchiveEx = void* (*)(TOpenArchiveData* data);
using TCloseArchive = int (*)(void* handle);
using TReadHeaderEx = int (*)(void* handle, THeaderData* header);
using TProcessFile = int (*)(void* handle, int operation, char* destPath, char* destName);
using TSetCallback = void (*)(void* handle, TCallback callback, std::intptr_t userData);
}  // namespace unrar

// Registers "Unrardll.dll" with the module loader.
void RegisterUnrarModule();
