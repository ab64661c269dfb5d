#pragma once
// The frame walk of an ID3v2 tag (2.2, 2.3, 2.4): header sizes, the extended header, whole-tag and
// per-frame unsynchronisation, and the group and length bytes in front of a frame's data.
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <QString>
#include "platform/win32/WinTypes.h"

struct TId3v2RawFrame {
  QByteArray Id;          // 3 characters in version 2.2, else 4
  std::uint8_t StatusFlags = 0, FormatFlags = 0;
  bool Compressed = false, Encrypted = false;
  qsizetype DataOffset = 0;  // where the data starts in the walked bytes
  qsizetype StatedSize = 0;
  QByteArray Data;        // the data after group and length bytes, resynchronised
};

// The tag size from its 10 header bytes: syncsafe size + 10, + 10 with a footer.
std::int64_t Id3v2TagSize(const QByteArray& header);

// Walks the frames of a whole tag (header included) in order; the callback returns false to stop.
// dataCap bounds how much of each frame's data is copied (the whole frame is still passed over);
// a cap of -1 copies everything.
void WalkId3v2Frames(const QByteArray& tag, const std::function<qsizetype(const QByteArray& id)>& dataCap,
                     const std::function<bool(TId3v2RawFrame&)>& onFrame);

// Removes the 0x00 that unsynchronisation put after every 0xFF.
QByteArray Id3v2Resynchronise(const QByteArray& bytes);

// The parts of an APIC (or 2.2 PIC) body: MIME type or image format, picture type, the
// description's bytes as its encoding stands, and where the image data starts.
struct TId3PictureParts {
  QByteArray Mime;
  std::uint8_t Encoding = 0, Type = 0;
  QByteArray Description;
  qsizetype DataAt = 0;
};
TId3PictureParts SplitId3Picture(const QByteArray& body, bool version22);

// Offset of the terminator of a string of the given encoding from `from` (UTF-16 on unit
// boundaries), -1 when there is none; and the terminator's length.
qsizetype Id3TerminatorAt(const QByteArray& bytes, qsizetype from, std::uint8_t encoding);
inline int Id3TerminatorLength(std::uint8_t encoding) { return encoding == 1 || encoding == 2 ? 2 : 1; }

// A string of an ID3v2 encoding (0 the code page, 1 UTF-16 with its byte-order mark, 2 UTF-16
// big-endian, 3 UTF-8) up to its terminator.
QString DecodeId3String(UINT codePage, std::uint8_t encoding, const QByteArray& bytes);
