#pragma once
// --switch-audio SECONDS:INDEX: when the played position reaches SECONDS, stream INDEX of the
// audio switcher (or, without one, of the splitter's selector) is enabled; each switch is kept
// with the streams' names and flags after it.
#include <QJsonArray>
#include <QString>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"

struct TAudioSwitchPlan {
  double seconds = 0;
  int index = 0;
};
// "1.5:1"; false when it is not that shape.
bool ParseAudioSwitch(const QString& text, TAudioSwitchPlan& plan);

class TAudioSwitches {
 public:
  explicit TAudioSwitches(std::vector<TAudioSwitchPlan> plans) : FPlans(std::move(plans)) {}
  // Finds the selector once the graph is built.
  void Attach(IGraphBuilder* graph);
  // Makes every switch whose time the position has reached.
  void Poll();
  bool Empty() const { return FPlans.empty(); }
  QJsonArray Json() const { return FDone; }

 private:
  std::vector<TAudioSwitchPlan> FPlans;
  std::size_t FNext = 0;
  ComPtr<IMediaSeeking> FSeeking;
  ComPtr<IAMStreamSelect> FSelect;
  QJsonArray FDone;
};
