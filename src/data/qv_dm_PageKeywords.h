#pragma once
// A compile asks for the keyword list of every page it writes. While it holds them, the
// keyword rows of the project are read once and Tdm::KeywordsOf answers from them instead
// of one query per page. Holds nest; the rows are dropped when the last one ends.

namespace qv {

class Tdm;

void HoldPageKeywords(Tdm &dm, bool hold);

} // namespace qv
