#pragma once
// The MediaInfo library, bound at run time by name; a missing library leaves every entry nil.
#include <cstddef>

struct TMediaInfoDll {
  // The library's C interface, 8-bit flavour (UTF-8 on this system).
  void* (*New)() = nullptr;
  std::size_t (*Open)(void*, const char*) = nullptr;
  const char* (*Get)(void*, int kind, std::size_t stream, const char* parameter, int info, int search) = nullptr;
  const char* (*GetI)(void*, int kind, std::size_t stream, std::size_t parameter, int info) = nullptr;
  std::size_t (*Count)(void*, int kind, std::size_t stream) = nullptr;
  void (*Close)(void*) = nullptr;
  void (*Delete)(void*) = nullptr;
  bool Loaded() const { return New && Open && Get && GetI && Count && Close && Delete; }
};

// Stream kinds and info kinds of the interface.
constexpr int MediaInfoStreamGeneral = 0;
constexpr int MediaInfoName = 0, MediaInfoText = 1, MediaInfoMeasure = 2, MediaInfoOptions = 3, MediaInfoNameText = 4;
constexpr std::size_t MediaInfoAllStreams = std::size_t(-1);

// Loaded on first use and kept for the program's life.
const TMediaInfoDll& MediaInfoDll();
