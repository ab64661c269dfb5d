#pragma once
// The CD-ROM device control codes on drive handles ("\\.\D:"): the table of contents, CD-Text
// and raw sector reads, answered from the drive or image the letter stands for (see Drives.h).
#include <QString>
#include <cstdint>
#include "platform/win32/WinTypes.h"

inline constexpr DWORD IOCTL_CDROM_READ_TOC = 0x00024000;
inline constexpr DWORD IOCTL_CDROM_READ_TOC_EX = 0x00024054;
inline constexpr DWORD IOCTL_CDROM_RAW_READ = 0x0002403E;

inline constexpr int MAXIMUM_NUMBER_TRACKS = 100;
inline constexpr int CDROM_READ_TOC_EX_FORMAT_CDTEXT = 5;

#pragma pack(push, 1)
struct TRACK_DATA {
  std::uint8_t Reserved;
  std::uint8_t ControlAdr;  // control in the low nibble, address type in the high one
  std::uint8_t TrackNumber;
  std::uint8_t Reserved1;
  std::uint8_t Address[4];  // reserved, minute, second, frame
};
struct CDROM_TOC {
  std::uint8_t Length[2];  // big-endian, the bytes after this field
  std::uint8_t FirstTrack;
  std::uint8_t LastTrack;
  TRACK_DATA TrackData[MAXIMUM_NUMBER_TRACKS];
};
struct CDROM_READ_TOC_EX {
  std::uint8_t FormatMsf;  // format in the low four bits, MSF in bit 7
  std::uint8_t SessionTrack;
  std::uint8_t Reserved2;
  std::uint8_t Reserved3;
};
#pragma pack(pop)

enum TRACK_MODE_TYPE : std::int32_t { YellowMode2 = 0, XAForm2 = 1, CDDA = 2 };
struct RAW_READ_INFO {
  LARGE_INTEGER DiskOffset;  // the sector times 2048
  DWORD SectorCount;
  TRACK_MODE_TYPE TrackMode;
};

inline constexpr int kRawSectorSize = 2352;

// Opens "\\.\X:" read-only; INVALID_HANDLE_VALUE when the letter names no drive or image (the
// last error tells why). CloseHandle closes it.
HANDLE OpenDriveDevice(const QString& name);
// FALSE with the last error set when the handle is no drive, the code unknown, a buffer too
// small or the disc cannot answer (a raw read of a sector the disc does not have among them).
BOOL DeviceIoControl(HANDLE device, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                     DWORD* bytesReturned, void* overlapped);
