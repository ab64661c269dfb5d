/*
 * Holds the tree of the options window as fixed data and, apart from it, a map from page id to the
 * factory that makes the page. RegisterConfigPage fills the map; CreateConfigPage looks an id up
 * there and calls what it finds, so a page has to be registered before it can be made. Tree and
 * map meet only in the page id: neither is checked against the other, and a node may stand in the
 * tree with no factory behind it.
 */
#include "options/ConfigPages.h"
#include <map>

const std::vector<TConfigNode>& ConfigTree() {
  // Position and page id are separate numbers: the fourth node has index 3 but page id 446. Depth
  // gives the nesting, a node lying under the nearest earlier one of smaller depth, so a row
  // inserted or moved here shifts the index of the rows after it and can change their parent.
  static const std::vector<TConfigNode> tree = {
      {0, u"기본 설정", 0, "TConfigBasicForm"},
      {1, u"스킨/OSC", 1, "TConfigSkinForm"},
      {1, u"화면 설정", 2, "TConfigScreenForm"},
      {1, u"극장모드 열기  설정", 446, "TConfigTVOutOpenForm"},
      {1, u"기본 재생 설정", 3, "TConfigPlaybackForm"},
      {1, u"재생 순서/목록 설정", 4, "TConfigPlaylistForm"},
      {1, u"키 재설정/리모콘 설정", 5, "TConfigKeyForm"},
      {1, u"키보드/마우스 정의", 6, "TConfigMouseForm"},
      {1, u"메시지/기타 설정", 7, "TConfigEtcForm"},
      {0, u"DVD 설정", 453, "TConfigDVDForm"},
      {0, u"미디어/자체 코덱/필터", 8, "TConfigMediaForm"},
      {1, u"끊김 없는 파일 재생", 452, "TConfigSeamlessForm"},
      {1, u"소스 필터", 9, "TConfigSrcFilterForm"},
      {1, u"Splitter 필터", 10, "TConfigSplitterForm"},
      {1, u"자체코덱 사용 조건", 11, "TConfigIntCodecForm"},
      {2, u"내장 비디오 코덱", 12, "TConfigIntVCodecForm"},
      {2, u"외부 비디오 코덱", 14, "TConfigExtVCodecForm"},
      {2, u"내장 오디오 코덱", 15, "TConfigIntACodecForm"},
      {2, u"외부 오디오 코덱", 17, "TConfigExtACodecForm"},
      {1, u"다중 오디오 처리", 18, "TConfigMultiAudioForm"},
      {1, u"필터 우선순위 변경", 21, "TConfigFilterMeritForm"},
      {0, u"플러그인 - DSP, Effect", 22, "TConfigPluginForm"},
      {1, u"입력 플러그인", 23, "TConfigInPluginForm"},
      {1, u"영상 DSP 플러그인", 24, "TConfigVidDspForm"},
      {1, u"음성 DSP 플러그인", 25, "TConfigAudDspForm"},
      {1, u"비주얼 플러그인", 26, "TConfigWinVisForm"},
      {1, u"범용 플러그인", 27, "TConfigWinGenForm"},
      {1, u"DScaler 필터", 28, "TConfigDScalerForm"},
      {0, u"영상 처리", 29, "TConfigVidDeviceForm"},
      {1, u"입력 컬러 스페이스", 30, "TConfigInCSPForm"},
      {1, u"출력 컬러 스페이스", 31, "TConfigOutCSPForm"},
      {1, u"기본 영상 필터", 32, "TConfigVBasicFilterForm"},
      {1, u"크기 조절", 34, "TConfigResizeForm"},
      {1, u"잔상 제거", 35, "TConfigDeinterlaceForm"},
      {1, u"후처리", 36, "TConfigPostProcessForm"},
      {1, u"영상 오프셋", 37, "TConfigSWColorCtrlForm"},
      {1, u"날카롭게(Sharpen)", 38, "TConfigSharpenForm"},
      {1, u"(a)WarpSharpen", 39, "TConfigAWarpSharpenForm"},
      {1, u"부드럽게/레벨조정", 40, "TConfigSoftenForm"},
      {1, u"잡음 제거/추가", 41, "TConfigNoiseForm"},
      {1, u"특수 필터", 333, "TConfigRareVFilterForm"},
      {0, u"음성 처리", 42, "TConfigAudDeviceForm"},
      {1, u"음성 크기 조절", 56, "TConfigVolumeForm"},
      {1, u"기본 음성 필터", 43, "TConfigABasicFilterForm"},
      {1, u"음맑게/대역통과/잡음제거", 44, "TConfigXtalFilterForm"},
      {1, u"동적 압축/자동 볼륨 조절", 45, "TConfigNormalizerForm"},
      {1, u"잔향", 444, "TConfigFreeverbForm"},
      {1, u"이퀄라이저", 46, "TConfigEqulizerForm"},
      {1, u"리샘플러/출력", 445, "TConfigResampleForm"},
      {0, u"자막 처리", 49, "TConfigCaptionForm"},
      {1, u"자막 글꼴", 50, "TConfigCaptionFontForm"},
      {1, u"자막 효과", 51, "TConfigCaptionEffectForm"},
      {1, u"고급 자막", 52, "TConfigCaptionAdvForm"},
      {1, u"통합 자막/기타", 454, "TConfigCaptionSumForm"},
      {0, u"시각화 설정", 47, "TConfigWMVisForm"},
      {0, u"명암/밝기 설정", 20, "TConfigOverlayForm"},
      {0, u"여백/팬 & 스캔 자동 계산", 33, "TConfigVidMarginForm"},
      {0, u"문제 해결", 53, "TConfigFixProblemForm"},
      {0, u"확장자 정의/파일 연결/캡처", 54, "TConfigAssociateForm"},
      {0, u"환경 관리", 55, "TConfigSetupRestoreForm"},
  };
  return tree;
}

namespace {
std::map<int, TConfigPageFactory>& Factories() {
  // Built on the first call, so a registration made while another source file initialises its
  // statics still finds a ready map.
  static std::map<int, TConfigPageFactory> factories;
  return factories;
}
}  // namespace

// A second registration of an id replaces the first.
void RegisterConfigPage(int pageId, TConfigPageFactory factory) { Factories()[pageId] = std::move(factory); }

TBaseConfigForm* CreateConfigPage(int pageId, QWidget* owner, TConfigHost* host) {
  // find() and not operator[], which would add an empty factory for an unknown id; calling an
  // empty one throws.
  const auto it = Factories().find(pageId);
  return it == Factories().end() ? nullptr : it->second(owner, host);
}
