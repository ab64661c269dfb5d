#pragma once
// The playlist window; for now an empty window whose operations record what they are given.
#include <QString>
#include <QStringList>
#include <QWidget>
#include "foundation/strings/MyWideStrings.h"

class TPlayListForm : public QWidget {
 public:
  explicit TPlayListForm(QWidget* parent = nullptr);
  ~TPlayListForm() override;

  void ListToList(TMyWideStrings& list, bool check);

  TMyWideStrings FPlayList;
  QStringList ReceivedCalls;
};

extern TPlayListForm* PlayListForm;
