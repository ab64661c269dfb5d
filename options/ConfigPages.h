#pragma once
// The option pages by their page ids: the tree of the options window and the page classes that
// the program has.
#include <QString>
#include <functional>
#include <vector>

class QWidget;
class TBaseConfigForm;
class TConfigHost;

struct TConfigNode {
  int depth;
  const char16_t* caption;
  int pageId;
  const char* pageClass;
};
// The tree in display order; a node's position is its absolute index.
const std::vector<TConfigNode>& ConfigTree();

// Makes the page of an id inside the page host; nil for ids without a page class here.
using TConfigPageFactory = std::function<TBaseConfigForm*(QWidget* owner, TConfigHost* host)>;
void RegisterConfigPage(int pageId, TConfigPageFactory factory);
TBaseConfigForm* CreateConfigPage(int pageId, QWidget* owner, TConfigHost* host);
