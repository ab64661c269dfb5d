#pragma once
// What leaves the splitter on its way to each renderer: every sample's size, sync flag and
// start time, and an MD5 of the bytes since the last flush.
#include <QCryptographicHash>
#include <QJsonArray>
#include <mutex>
#include "platform/dshow/Interfaces.h"

class TSampleCounterFilter;

class TPacketLog {
 public:
  TPacketLog() : FHash(QCryptographicHash::Md5) {}
  void Add(IMediaSample* sample);
  void Flush();
  QJsonArray Packets();
  QString Md5();

 private:
  std::mutex FLock;
  QJsonArray FPackets;
  QCryptographicHash FHash;
  bool FFlushed = false;
};

// Puts a logging counter behind the splitter output that feeds the renderer input pin (through
// the filters between them); nil when no splitter output is upstream.
TSampleCounterFilter* LogSplitterPacketsFor(IGraphBuilder* graph, IPin* rendererInput, TPacketLog& log);
