#pragma once
// The QuickTime Media Layer's movie calls as the QuickTime source makes them, with QuickTime's
// records. Native records and the C calling convention: host and module share them.
#include <cstdint>

struct QTRect {
  std::int16_t top, left, bottom, right;
};

// A file's name as QuickTime takes it: a Pascal string of at most 255 characters.
struct QTFSSpec {
  std::int16_t vRefNum;
  std::int32_t parID;
  std::uint8_t name[256];
};

using QTMovie = struct TQtmlMovie*;
using QTGWorld = struct TQtmlGWorld*;
using QTHandle = char**;
// Called after each change of the movie's image; the answer is not used.
using QTDrawCompleteProc = std::int16_t (*)(QTMovie movie, std::intptr_t refCon);

constexpr std::uint32_t QTPixelFormatBGRA = 0x42475241;  // "ARGB" read as a little-endian value
constexpr std::uint32_t QTDataRefTypeURL = 0x75726C20;   // 'url '
constexpr std::int16_t QTNewMovieActive = 1;

using TQtmlInitialize = std::int32_t (*)(std::int32_t flags);
using TQtmlTerminate = void (*)();
using TQtmlEnterMovies = std::int16_t (*)();
using TQtmlExitMovies = void (*)();
using TQtmlFSMakeFSSpec = std::int16_t (*)(std::int16_t vRefNum, std::int32_t dirID, const std::uint8_t* name, QTFSSpec* spec);
using TQtmlOpenMovieFile = std::int16_t (*)(const QTFSSpec* spec, std::int16_t* refNum, std::int8_t permission);
using TQtmlNewMovieFromFile = std::int16_t (*)(QTMovie* movie, std::int16_t refNum, std::int16_t* resId,
                                               std::uint8_t* resName, std::int16_t flags, std::uint8_t* changed);
using TQtmlCloseMovieFile = std::int16_t (*)(std::int16_t refNum);
using TQtmlNewHandleClear = QTHandle (*)(std::int32_t size);
using TQtmlBlockMove = void (*)(const void* source, void* dest, std::int32_t size);
using TQtmlDisposeHandle = void (*)(QTHandle handle);
using TQtmlNewMovieFromDataRef = std::int16_t (*)(QTMovie* movie, std::int16_t flags, std::int16_t* id, QTHandle dataRef,
                                                  std::uint32_t dataRefType);
using TQtmlMovieBox = void (*)(QTMovie movie, QTRect* box);
using TQtmlSetMovieBox = void (*)(QTMovie movie, const QTRect* box);
using TQtmlMacOffsetRect = void (*)(QTRect* rect, std::int16_t dh, std::int16_t dv);
using TQtmlSetMovieDrawingCompleteProc = void (*)(QTMovie movie, std::int32_t flags, QTDrawCompleteProc proc,
                                                  std::intptr_t refCon);
using TQtmlNewGWorldFromPtr = std::int16_t (*)(QTGWorld* world, std::uint32_t pixelFormat, const QTRect* bounds, void* colours,
                                               void* device, std::uint32_t flags, void* buffer, std::int32_t rowBytes);
using TQtmlGetGWorldDevice = void* (*)(QTGWorld world);
using TQtmlSetMovieGWorld = void (*)(QTMovie movie, QTGWorld world, void* device);
using TQtmlMovieValue = std::int32_t (*)(QTMovie movie);
using TQtmlMovieCall = void (*)(QTMovie movie);
using TQtmlMoviesTask = void (*)(QTMovie movie, std::int32_t maxMilliseconds);
using TQtmlSetMovieTimeValue = void (*)(QTMovie movie, std::int32_t value);
using TQtmlUpdateMovie = std::int16_t (*)(QTMovie movie);
using TQtmlSetMovieVolume = void (*)(QTMovie movie, std::int16_t volume);
using TQtmlIsMovieDone = std::uint8_t (*)(QTMovie movie);
using TQtmlDisposeGWorld = void (*)(QTGWorld world);
