#pragma once
// The playlist window; for now an empty window whose operations record what they are given.
#include <QString>
#include <QStringList>
#include <QListWidget>
#include <QWidget>
#include "foundation/options/OptionWindows.h"
#include "foundation/strings/MyWideStrings.h"

class TPlayListForm : public QWidget, public TPlayListFormOptionFields {
 public:
  explicit TPlayListForm(QWidget* parent = nullptr);
  ~TPlayListForm() override;

  void ListToList(TMyWideStrings& list, bool check);

  TMyWideStrings FPlayList;
  // The visible list; its font is one of the options.
  QListWidget* OldPlayList = nullptr;
  QStringList ReceivedCalls;
};

extern TPlayListForm* PlayListForm;
