#pragma once
// A builder is shared by the graph's facade, which keeps the one it builds with, and whoever
// opened with it: it lives until the last of them lets it go.
#include <memory>

class TCustomGraphBuilder;
using PCustomGraphBuilder = std::shared_ptr<TCustomGraphBuilder>;
