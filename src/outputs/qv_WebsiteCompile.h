#pragma once
// The web-site compile: templates, the site's pages through the HTML page writer, its
// contents data, search and keywords pages.

namespace qv {

class TfrmCompile;

// True when the site was written.
bool CompileWebsiteOutput(TfrmCompile &dialog);

} // namespace qv
