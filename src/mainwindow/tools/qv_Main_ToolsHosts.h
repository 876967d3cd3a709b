#pragma once
// The main window's side of the project tools' host interfaces.

#include <memory>

namespace qv {

class TfrmMain;
class TFindHost;

// The find window's view of the main window: the mode table, the page loaders, Save All.
std::unique_ptr<TFindHost> MakeFindHost(TfrmMain &main);

} // namespace qv
