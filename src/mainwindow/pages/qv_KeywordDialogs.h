#pragma once
// The index commands' keyword dialogs: "Add Keyword" and "Edit Keyword", run through the
// modal runner. An OK is checked again here, so an answer that skipped the dialog's own
// checks (an empty keyword, one that exists already, no page) still adds nothing.

#include "pages/qv_IndexLinks.h"

class QWidget;

namespace qv {

class TKeywordDialogs : public TIndexDialogs {
public:
    explicit TKeywordDialogs(QWidget *owner) : m_owner(owner) {}
    bool AskNewKeyword(TNewKeywordAnswer &answer) override;
    bool AskRenamedKeyword(const QString &current, QString &updated) override;

private:
    QWidget *m_owner;
};

} // namespace qv
