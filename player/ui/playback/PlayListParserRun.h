#pragma once
// One parse's working state, shared by the parser's format readers.
#include <QString>
#include <utility>
#include <vector>
#include "player/ui/playback/PlayListParser.h"

struct TPlayListParser::TRun {
  TRun(int& index, QString& s, QString& old, const QString& ext) : Index(index), S(s), Old(old), Ext(ext), File(s), Base(s) {}
  int& Index;        // the running insertion position
  QString& S;        // the entry to play
  QString& Old;      // the list file's own entry
  QString Ext;
  QString File;      // the list file
  QString Base;      // relative names resolve against it
  QString Text;      // a downloaded list
  // How many entries were added, the row of the last, and one of them drawn at random as they
  // came (each as likely), for the random play mode.
  int AddedCount = 0;
  int LastRow = -1;
  std::pair<QString, int> RandomPick;
  bool CurrentIndexGiven = false;
  bool Result = false;
  int AsxOwnPosition = -1;  // the first ASX entry takes the list file's own row
};
