// Another program's command messages: every id the window knows, with numbers chosen to look
// like addresses, while a medium plays. Nothing may be read or written through them.
#include <QTemporaryDir>
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/commands/CommandRecords.h"
#include "player/ui/commands/CommandRoutes.h"

namespace {

class TNoPopups : public IMenuPresenter {
 public:
  TMenuItem* Run(TPopupMenu&, QPoint) override { return nullptr; }
};

// The ids acted on directly or answered, besides those the menu tree carries.
std::vector<WPARAM> directIds() {
  std::vector<WPARAM> ids = {1, 2, 3, 4, 5, 357, 366, 566, 567, 568, 569, 576, 577, 578, 579, 670, 671, 1172, 658,
                             4741, 4405, 4406, 4407, 4408, 4437, 4438, 4439, 4465, 8561, 12657, 4677, 4933, 4752,
                             12587, 5128, 12359, 12673, 12674, 12675, 12676, 2361088, 2361344, 2360320, 2360576,
                             2361600, 2361617, 2361634, 2363393, 7340033, 7340034, 7340035};
  for (WPARAM range : {401, 660, 13329, 4417, 4433, 12414})
    for (WPARAM id = range; id < range + 14; ++id) ids.push_back(id);
  for (WPARAM id = 0x210000; id <= 0x210002; ++id) ids.push_back(id);
  for (WPARAM id = 0x220000; id <= 0x220013; ++id) ids.push_back(id);
  ids.insert(ids.end(), {0x220100, 0x220200});
  return ids;
}

}  // namespace

TEST_F(PlaybackTest, EveryCommandFromAnotherProgramWithAddressLikeNumbersLeavesThePlayerWhole) {
  TNoPopups noPopups;
  SetMenuPresenter(&noPopups);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("a.mp4"));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), file));
  Play({file});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 5000));

  std::vector<WPARAM> ids = directIds();
  for (int id : CommandTargetIds()) ids.push_back(WPARAM(id));
  const LPARAM hostile[] = {0, 1, LPARAM(0x41414141), -1};
  int refused = 0;
  for (WPARAM id : ids) {
    for (LPARAM p : hostile) {
      const TCommandParam kind = CommandParamOf(id, p);
      // What the message filter lets through from another program, then the message itself.
      const LRESULT answer = MainForm->CommandMessage(id, p, true);
      if (kind == TCommandParam::Address) {
        EXPECT_EQ(answer, 0) << std::hex << id << " " << p;
        ++refused;
      }
    }
    QCoreApplication::processEvents();
  }
  EXPECT_GT(refused, 30);
  // Still a player: it answers and plays a file asked for.
  EXPECT_GE(MainForm->CommandMessage(0x220000, 0, true), 0);
  SetMenuPresenter(nullptr);
  MainForm->show();
  EXPECT_TRUE(OpenAndWait(file, 0, false, false));
  EXPECT_TRUE(WaitFor([&] { return Running(); }, 5000));
}
