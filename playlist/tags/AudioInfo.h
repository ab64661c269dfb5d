#pragma once
// The chain of readers the player runs on an audio file: MPEG audio, Ogg Vorbis, WMA, AAC and
// FLAC in this order, and the tags the first accepting one gives (ID3v2, else ID3v1, else APE,
// else the format's own comments).
#include <QByteArray>
#include <QString>
#include "platform/vcl/Stream.h"
#include "platform/win32/WinTypes.h"

struct TAudioInfo {
  QString Reader;  // "mpeg", "ogg", "wma", "aac", "flac"; empty when none accepted the stream
  bool HasTags = false;
  QString Title, Artist, Album, TrackString, Year, Genre, Comment, Lyrics;
  int Track = -1;        // -1 when the tags hold no track
  int DurationMs = 0;    // not known for AAC
  int BitRate = 0;       // kbit/s
  int Channels = 0;
  QByteArray Cover;      // the picture's bytes
  QString CoverMime;
};

// Reads from the stream's start; reader errors end the chain with what was found.
TAudioInfo ReadAudioInfo(TStream& stream, UINT codePage);
// "image/jpeg" or "image/png" by the bytes' signature, else empty.
QString PictureMimeOf(const QByteArray& bytes);
