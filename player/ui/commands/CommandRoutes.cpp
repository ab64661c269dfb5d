/*
 * Maps the numeric command ids to places in the menu tree, so that a dispatcher can look up how to
 * carry one out. The table is filled once, by the constructor, through three helpers that end in a
 * single hash insert. After that it is only read: one lookup answers for a single id, the other
 * lists the ids in ascending order. Both public functions share one table built on the first call.
 * An id without an entry gives an empty optional, not an error.
 */
#include "player/ui/commands/CommandRoutes.h"
#include <QHash>
#include <algorithm>
#include <initializer_list>

namespace {

using R = TCommandRoute;

// The id is the key, so one id has one target, and adding an id again would replace its earlier
// entry without a warning. The reverse is free: several ids may share a target, as 12410 and 77949
// both lead to tag 200 of PlayControlMenu.
class TRouteTable {
 public:
  // The gaps between neighbouring runs matter. PlayControlMenu stops at 121 because 122 and 123
  // pop up sub-menus of their own, and 306 is left out between the AudioControlMenu runs for the
  // same reason. Widening a run over such an id would overwrite its route.
  TRouteTable() {
    for (auto [id, menu] : std::initializer_list<std::pair<int, const char16_t*>>{
             {6, u"OpenMenu"}, {7, u"AlbumOpenMenu"}, {9, u"WDMCtlMenu"}, {10, u"DVDCtlMenu"},
             {11, u"WinampCtrlMenu"}, {12, u"ScreenControlMenu"}, {13, u"PanScanMenu"}, {14, u"PlayControlMenu"},
             {15, u"CaptionControlMenu"}, {16, u"VideoControlMenu"}, {17, u"AdvVideoMenu"}, {18, u"AudioControlMenu"},
             {19, u"CaptureSetMenu"}, {20, u"VisualizationMenu"}, {21, u"FilterSetMenu"}, {22, u"BookmarkMenu"},
             {23, u"ConfigSelListMenu"}, {24, u"SkinSelectMenu"}, {122, u"RepeatPlayMenu"}, {123, u"PlayModeMenu"},
             {131, u"CaptionAlignMenu"}, {135, u"CaptionLangMenu"}, {136, u"BottomSpaceMenu"},
             {306, u"EqulizerListMenu"}, {400, u"PlaylistPopupMenu"}, {565, u"ColorThemeMenu"},
             {4402, u"AudioSelectMenu"}, {4720, u"AlphaBlendMenu"}, {4736, u"PanScanPresetMenu"},
             {4742, u"DirectGoMenu"}, {12424, u"PlayMoveMenu"}, {5017, u"VMR9PixelShaderMenu"},
             {5018, u"VideoReSizeMenu"}, {8463, u"UselessVFilterMenu"}, {12567, u"AdvVideoHWMenu"},
             {12568, u"AdvVideoSWMenu"}, {5127, u"Screen3DViewMenu"}})
      add(id, R::PopUp, menu, 0);
    // For these two loops the last argument is a child index counted from 0, not a Tag: 48 opens
    // child 0 of DVDCtlMenu and 51 child 3. Reordering the children of those menus therefore
    // changes what the ids open.
    for (int i = 0; i < 4; ++i) add(48 + i, R::PopUpChild, u"DVDCtlMenu", i);
    for (int i = 0; i < 3; ++i) add(4721 + i, R::PopUpChild, u"AlphaBlendMenu", i);

    // Here the name is that of the item to be clicked itself, not of a sub-menu to search, so the
    // argument stays 0 and carries no meaning.
    for (auto [id, menu] : std::initializer_list<std::pair<int, const char16_t*>>{
             {8, u"CloseMenu"}, {25, u"FileOpenMenu"}, {26, u"URLOpenMenu"}, {27, u"FolderOpenMenu"},
             {28, u"IEOpenMenu"}, {29, u"RecentOpenMenu"}, {30, u"ReOpenMenu"}, {31, u"WDMOpenMenu"},
             {32, u"DVDDeviceMenu"}, {33, u"DVDFileMenu"}, {34, u"VCDOpenMenu"}, {37, u"WDMTunerSetMenu"},
             {38, u"WDMTunerMagMenu"}, {45, u"WDMChannelDirectMenu"}, {46, u"WDMAntenaMenu"},
             {47, u"WDMCableMenu"}, {97, u"AdvVideoOffsetMenu"}, {359, u"ConfigMenu"}, {360, u"PlayListMenu"},
             {361, u"ControlBoxMenu"}, {362, u"AdvancedMenu"}, {363, u"PlayInfoMenu"}, {364, u"HelpMenu"},
             {365, u"AboutMenu"}, {560, u"FileInfoMenu"}, {4123, u"TVOutOpenMenu"}, {4127, u"WDMBaseOpenMenu"},
             {4739, u"WDMAnalogOpenMenu"}, {4740, u"WDMHDTVOpenMenu"}, {4399, u"WDMRecentChannelMenu"},
             {4737, u"N467"}, {4738, u"N31"}, {28749, u"ScreenMinSizeMenu"}, {2294016, u"WidiMenu"},
             {2294272, u"WidiClone"}, {2294528, u"WidiExtended"}, {2294784, u"WidiONOFF"},
             {2295040, u"WidiScreenCorrection"}, {2295296, u"WidiExtendedScreenChg"}})
      add(id, R::Click, menu, 0);

    run(35, 36, u"AlbumOpenMenu", 0);
    // Gives tags 0 to 5, the same numbers WDMChannelClick switches on for its channel steps.
    run(39, 44, u"WDMCtlMenu", 0);
    // Gives tags 0 to 17, the range DVDMenuClick handles: 52 becomes tag 0, 62 tag 10 and 69 tag
    // 17. A change to the numbering has to be made in both places.
    run(52, 69, u"DVDCtlMenu", 0);
    run(70, 72, u"WinampCtrlMenu", 0);
    run(73, 75, u"ScreenControlMenu", 1001);
    tag(76, u"ScreenControlMenu", 1006);
    run(77, 78, u"ScreenControlMenu", 4);
    run(80, 81, u"ScreenMoveMenu", 17);
    run(82, 85, u"ScreenEtcMenu", 19);
    tag(86, u"PanScanMenu", 0);
    run(87, 96, u"ScreenSizeMoveMenu", 1);
    run(98, 121, u"PlayControlMenu", 0);
    tag(28769, u"PlayControlMenu", 0);
    tag(28770, u"PlayControlMenu", 0);
    run(124, 130, u"CaptionControlMenu", 0);
    run(132, 134, u"CaptionControlMenu", 100);
    run(8324, 8326, u"CaptionControlMenu", 103);
    // These tags are five apart, so run() can't produce them: 137 gets 200, 138 gets 205 and 143
    // gets 230.
    for (int i = 0; i < 7; ++i) tag(137 + i, u"CaptionControlMenu", 200 + 5 * i);
    run(144, 159, u"CaptionControlMenu", 7);
    tag(4352, u"CaptionControlMenu", 23);
    tag(386, u"CaptionControlMenu", 50);
    tag(4440, u"CaptionControlMenu", 400);
    tag(4441, u"CaptionControlMenu", 1234);
    // The tags of this pair run against the ids, 300 to 1 and 301 to 0, so the two can't be merged
    // into a run.
    tag(300, u"AudioControlMenu", 1);
    tag(301, u"AudioControlMenu", 0);
    run(302, 305, u"AudioControlMenu", 2);
    run(307, 312, u"AudioControlMenu", 6);
    tag(8504, u"AudioControlMenu", 12);
    tag(13072, u"AudioControlMenu", 13);
    run(333, 337, u"AudioControlMenu", 16);
    run(8498, 8500, u"AudioControlMenu", 200);
    run(8762, 8764, u"AudioControlMenu", 503);
    tag(4448, u"AudioControlMenu", 750);
    run(5008, 5009, u"UselessAFilterMenu", 506);
    tag(331, u"PlayControlMenu", 18);
    tag(332, u"PlayControlMenu", 20);
    tag(570, u"PlayControlMenu", 220);
    tag(338, u"CaptureSetMenu", 0);
    tag(339, u"CaptureSetMenu", 300);
    run(340, 348, u"CaptureSetMenu", 2);
    for (int i = 0; i < 3; ++i) tag(4743 + i, u"CaptureSetMenu", 22 + 11 * i);
    tag(5016, u"CaptureSetMenu", 200);
    tag(12627, u"CaptureSetMenu", 100);
    tag(12628, u"CaptureSetMenu", 201);
    tag(12629, u"CaptureSetMenu", 10000);
    run(352, 354, u"VisualizationMenu", 0);
    run(355, 356, u"VisualizationMenu", 7);
    tag(4450, u"VisualizationMenu", 3);
    tag(28750, u"VisualizationMenu", 10);
    tag(28751, u"VisualizationMenu", 10);
    tag(367, u"SkinSelectMenu", 0);
    tag(370, u"SkinSelectMenu", 1);
    tag(368, u"SkinSelectMenu", 2);
    tag(369, u"SkinSelectMenu", 3);
    tag(4178, u"ScreenControlMenu", 119);
    for (int id : {2359552, 2359808, 2360064}) tag(id, u"ScreenEtcMenu", 119);
    tag(4196, u"PlayControlMenu", 2222);
    run(4353, 4366, u"VideoControlMenu", 0);
    run(8455, 8456, u"VideoControlMenu", 14);
    tag(8464, u"VideoControlMenu", 100);
    run(8449, 8454, u"VideoControlMenu", 101);
    run(13312, 13313, u"VideoControlMenu", 11);
    tag(13328, u"RotateImageMenu", 200);
    tag(4683, u"ScreenControlMenu", 1004);
    tag(8779, u"ScreenControlMenu", 1005);
    tag(5010, u"PlayMoveMenu", 450);
    tag(5011, u"AdvVideoHWMenu", 200);
    tag(12558, u"AdvVideoSWMenu", 200);
    tag(5012, u"AdvVideoSWMenu", 200);
    tag(5013, u"AdvVideoMenu", 100);
    tag(5014, u"AdvVideoMenu", 60);
    tag(5015, u"AdvVideoMenu", 80);
    run(12556, 12557, u"AdvVideoMenu", 3);
    {
      // The last two tags are swapped: 12565 goes to 13 and 12566 to 12. That is why they are
      // listed instead of counted.
      const int tags[] = {6, 7, 8, 9, 10, 11, 13, 12};
      for (int i = 0; i < 8; ++i) tag(12559 + i, u"AdvVideoMenu", tags[i]);
    }
    run(12553, 12555, u"VideoReSizeMenu", 0);
    run(12569, 12577, u"AdvVideoHWMenu", 0);
    run(5121, 5126, u"AdvVideoHWMenu", 9);
    run(12578, 12586, u"AdvVideoSWMenu", 0);
    run(5019, 5023, u"AdvVideoSWMenu", 9);
    tag(5120, u"AdvVideoSWMenu", 14);
    run(8262, 8264, u"ScreenControlMenu", 6);
    {
      // Two parallel arrays, matched by position; both must keep five entries in the same order as
      // the loop bound.
      const int ids[] = {8521, 8550, 8806, 12364, 12875}, tags[] = {77, 9, 600, 650, 2000};
      for (int i = 0; i < 5; ++i) tag(ids[i], u"ScreenControlMenu", tags[i]);
    }
    run(8265, 8271, u"ScreenMoveMenu", 10);
    run(8273, 8277, u"ScreenMoveMenu", 3500);
    run(12410, 12413, u"PlayControlMenu", 200);
    tag(77949, u"PlayControlMenu", 200);
    tag(12425, u"PlayControlMenu", 300);
    tag(12428, u"PlayControlMenu", 301);
    tag(12442, u"PlayControlMenu", 302);
    tag(12443, u"PlayControlMenu", 303);
    run(12444, 12445, u"PlayControlMenu", 400);
  }

  // The hash has no defined order, so the keys are sorted to give callers the same sequence each
  // time.
  std::vector<int> ids() const {
    std::vector<int> all(FTable.keyBegin(), FTable.keyEnd());
    std::sort(all.begin(), all.end());
    return all;
  }
  // Returns a copy, so a caller can keep or change the target without touching the shared table.
  std::optional<TCommandTarget> find(int id) const {
    auto it = FTable.find(id);
    if (it == FTable.end()) return std::nullopt;
    return it.value();
  }

 private:
  void add(int id, R route, const char16_t* menu, int arg) { FTable.insert(id, {route, QString::fromUtf16(menu), arg}); }
  void tag(int id, const char16_t* menu, int t) { add(id, R::TagIn, menu, t); }
  // Both ends are included and the tag rises with the id: run(73, 75, menu, 1001) gives 73 tag
  // 1001, 74 tag 1002 and 75 tag 1003.
  void run(int first, int last, const char16_t* menu, int firstTag) {
    for (int id = first; id <= last; ++id) tag(id, menu, firstTag + id - first);
  }
  QHash<int, TCommandTarget> FTable;
};

}  // namespace

namespace {
const TRouteTable& routeTable() {
  // A function-local static is built on first use, and the language guarantees this happens once
  // even if several threads call at the same time. It also avoids depending on the order in which
  // globals are initialised.
  static const TRouteTable table;
  return table;
}
}  // namespace

std::optional<TCommandTarget> CommandTarget(int id) { return routeTable().find(id); }

std::vector<int> CommandTargetIds() { return routeTable().ids(); }
