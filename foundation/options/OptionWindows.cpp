#include "foundation/options/OptionWindows.h"

namespace {
TOptionWindows* gWindows = nullptr;
}

void SetOptionWindows(TOptionWindows* windows) { gWindows = windows; }
TOptionWindows* OptionWindows() { return gWindows; }

#define OPTION(group, type, Name, def)
#define OPTION_ARRAY(group, type, Name, count, first, suffix, def)
void BindMainFormOptionFields(TMainFormOptionFields* f) {
#define ZUV_BIND_VisualPlugins(Name, field)
#define ZUV_BIND_MainForm(Name, field) BindOptionHolder(QStringLiteral(#Name), f ? &f->field : nullptr);
#define ZUV_BIND_PlayListForm(Name, field)
#define HELD(group, type, Name, holder, field, def) ZUV_BIND_##holder(Name, field)
#include "foundation/options/OptionTable.inc"
#undef HELD
#undef ZUV_BIND_MainForm
#undef ZUV_BIND_PlayListForm
#undef ZUV_BIND_VisualPlugins
}

void BindPlayListFormOptionFields(TPlayListFormOptionFields* f) {
#define ZUV_BIND_VisualPlugins(Name, field)
#define ZUV_BIND_MainForm(Name, field)
#define ZUV_BIND_PlayListForm(Name, field) BindOptionHolder(QStringLiteral(#Name), f ? &f->field : nullptr);
#define HELD(group, type, Name, holder, field, def) ZUV_BIND_##holder(Name, field)
#include "foundation/options/OptionTable.inc"
#undef HELD
#undef ZUV_BIND_MainForm
#undef ZUV_BIND_PlayListForm
#undef ZUV_BIND_VisualPlugins
}

void BindVisualPluginOptionFields(TVisualPluginOptionFields* f) {
#define ZUV_BIND_MainForm(Name, field)
#define ZUV_BIND_PlayListForm(Name, field)
#define ZUV_BIND_VisualPlugins(Name, field) BindOptionHolder(QStringLiteral(#Name), f ? &f->field : nullptr);
#define HELD(group, type, Name, holder, field, def) ZUV_BIND_##holder(Name, field)
#include "foundation/options/OptionTable.inc"
#undef HELD
#undef ZUV_BIND_MainForm
#undef ZUV_BIND_PlayListForm
#undef ZUV_BIND_VisualPlugins
}
