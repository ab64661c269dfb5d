/*
 * Calls the registration function of each option page from one place, in a fixed order and at most
 * once to completion. Each page header included here supplies one of the functions called below.
 * Because the calls are explicit, registration happens when RegisterOptionPages is called, not
 * during the start-up of static objects, so it does not hang on the order in which source files
 * are initialised.
 */
#include "options/pages/OptionPages.h"
#include "options/pages/ConfigAssociateForm.h"
#include "options/pages/ConfigBasicForm.h"
#include "options/pages/ConfigCaptionAdvForm.h"
#include "options/pages/ConfigCaptionEffectForm.h"
#include "options/pages/ConfigCaptionFontForm.h"
#include "options/pages/ConfigCaptionSumForm.h"
#include "options/pages/ConfigCaptionForm.h"
#include "options/pages/ConfigEtcForm.h"
#include "options/pages/ConfigKeyForm.h"
#include "options/pages/ConfigMouseForm.h"
#include "options/pages/ConfigPlaybackForm.h"
#include "options/pages/ConfigPlaylistForm.h"
#include "options/pages/ConfigScreenForm.h"
#include "options/pages/ConfigSeamlessForm.h"
#include "options/pages/ConfigSetupRestoreForm.h"
#include "options/pages/ConfigSkinForm.h"
#include "options/pages/ConfigNoiseForm.h"
#include "options/pages/ConfigAudDeviceForm.h"
#include "options/pages/ConfigABasicFilterForm.h"
#include "options/pages/ConfigXtalFilterForm.h"
#include "options/pages/ConfigNormalizerForm.h"
#include "options/pages/ConfigFreeverbForm.h"
#include "options/pages/ConfigEqulizerForm.h"
#include "options/pages/ConfigResampleForm.h"
#include "options/pages/ConfigWMVisForm.h"
#include "options/pages/ConfigOverlayForm.h"
#include "options/pages/ConfigVidMarginForm.h"
#include "options/pages/ConfigSoftenForm.h"
#include "options/pages/ConfigAWarpSharpenForm.h"
#include "options/pages/ConfigSharpenForm.h"
#include "options/pages/ConfigPostProcessForm.h"
#include "options/pages/ConfigResizeForm.h"
#include "options/pages/ConfigRareVFilterForm.h"
#include "options/pages/ConfigSWColorCtrlForm.h"
#include "options/pages/ConfigDeinterlaceForm.h"
#include "options/pages/ConfigVBasicFilterForm.h"
#include "options/pages/ConfigOutCSPForm.h"
#include "options/pages/ConfigInCSPForm.h"
#include "options/pages/ConfigVidDeviceForm.h"
#include "options/pages/ConfigDScalerForm.h"
#include "options/pages/ConfigWinGenForm.h"
#include "options/pages/ConfigWinVisForm.h"
#include "options/pages/ConfigAudDspForm.h"
#include "options/pages/ConfigVidDspForm.h"
#include "options/pages/ConfigInPluginForm.h"
#include "options/pages/ConfigPluginForm.h"
#include "options/pages/ConfigFilterMeritForm.h"
#include "options/pages/ConfigExtACodecForm.h"
#include "options/pages/ConfigIntACodecForm.h"
#include "options/pages/ConfigExtVCodecForm.h"
#include "options/pages/ConfigIntVCodecForm.h"
#include "options/pages/ConfigIntCodecForm.h"
#include "options/pages/ConfigMultiAudioForm.h"
#include "options/pages/ConfigSplitterForm.h"
#include "options/pages/ConfigSrcFilterForm.h"
#include "options/pages/ConfigMediaForm.h"
#include "options/pages/ConfigFixProblemForm.h"
#include "options/pages/ConfigVolumeForm.h"
#include "options/pages/ConfigTVOutOpenForm.h"
#include "options/pages/ConfigDVDForm.h"

// May be called repeatedly: once the first call has completed, later ones do nothing. A new page
// needs its header included above and its call added to the list; including the header alone does
// not register it.
void RegisterOptionPages() {
  // The initialiser of a function-local static runs once, and a second thread arriving meanwhile
  // waits for it to finish. If a registration throws, the static stays uninitialised and the next
  // call starts again from the first page, repeating those already registered. A registration
  // function must not call RegisterOptionPages itself, as re-entering the initialiser is undefined
  // behaviour.
  static const bool done = [] {
    // The calls run strictly from top to bottom, so anything that depends on the order of
    // registration is decided by this list. The order of the includes has no influence on it.
    RegisterConfigBasicForm();
    RegisterConfigSkinForm();
    RegisterConfigScreenForm();
    RegisterConfigPlaybackForm();
    RegisterConfigPlaylistForm();
    RegisterConfigKeyForm();
    RegisterConfigMouseForm();
    RegisterConfigEtcForm();
    RegisterConfigCaptionForm();
    RegisterConfigCaptionFontForm();
    RegisterConfigCaptionEffectForm();
    RegisterConfigCaptionAdvForm();
    RegisterConfigCaptionSumForm();
    RegisterConfigAssociateForm();
    RegisterConfigSetupRestoreForm();
    RegisterConfigSeamlessForm();
    RegisterConfigDVDForm();
    RegisterConfigTVOutOpenForm();
    RegisterConfigVolumeForm();
    RegisterConfigFixProblemForm();
    RegisterConfigMediaForm();
    RegisterConfigSrcFilterForm();
    RegisterConfigSplitterForm();
    RegisterConfigMultiAudioForm();
    RegisterConfigIntCodecForm();
    RegisterConfigIntVCodecForm();
    RegisterConfigExtVCodecForm();
    RegisterConfigIntACodecForm();
    RegisterConfigExtACodecForm();
    RegisterConfigFilterMeritForm();
    RegisterConfigPluginForm();
    RegisterConfigInPluginForm();
    RegisterConfigVidDspForm();
    RegisterConfigAudDspForm();
    RegisterConfigWinVisForm();
    RegisterConfigWinGenForm();
    RegisterConfigDScalerForm();
    RegisterConfigVidDeviceForm();
    RegisterConfigInCSPForm();
    RegisterConfigOutCSPForm();
    RegisterConfigVBasicFilterForm();
    RegisterConfigDeinterlaceForm();
    RegisterConfigSWColorCtrlForm();
    RegisterConfigRareVFilterForm();
    RegisterConfigResizeForm();
    RegisterConfigPostProcessForm();
    RegisterConfigSharpenForm();
    RegisterConfigAWarpSharpenForm();
    RegisterConfigSoftenForm();
    RegisterConfigNoiseForm();
    RegisterConfigAudDeviceForm();
    RegisterConfigABasicFilterForm();
    RegisterConfigXtalFilterForm();
    RegisterConfigNormalizerForm();
    RegisterConfigFreeverbForm();
    RegisterConfigEqulizerForm();
    RegisterConfigResampleForm();
    RegisterConfigWMVisForm();
    RegisterConfigOverlayForm();
    RegisterConfigVidMarginForm();
    // The value carries no information about the pages; the lambda returns something only so that
    // the static has an initialiser to run.
    return true;
  }();
  (void)done;
}
