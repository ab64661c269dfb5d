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

void RegisterOptionPages() {
  static const bool done = [] {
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
    return true;
  }();
  (void)done;
}
