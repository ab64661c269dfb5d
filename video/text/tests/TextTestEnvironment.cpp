// One environment for the text tests: an offscreen GUI application (fonts), the option values
// at their defaults, Direct2D and the post-processing library with its rasterizer contexts.
#include <QGuiApplication>
#include <gtest/gtest.h>
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "outside/pproc/PProcModules.h"
#include "platform/gfx/Direct2D.h"

namespace {

class TextEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "video_text_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    InitializeOptionVariables();
    RegisterDirect2DModule();
    RegisterPProcModules();
    LoadPProcDLL();
  }
};
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TextEnvironment);

}  // namespace
