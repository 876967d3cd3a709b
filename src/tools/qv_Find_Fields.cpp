// The find window's other two searches: a page by its title, context string or HelpID, and
// a row of the translation editor's string lists.

#include "tools/qv_Find.h"

#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/system/CodePages.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_FindHost.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace qv {

// The order of the items is also the column number: btnFindNextStringClick passes the box's
// current index to StringsGridText as it stands, so an item moved or inserted here makes the
// search read another column of the grid.
void TfrmFind::FillStringFields(bool translations)
{
    fldFindString->clear();
    if (translations)
        fldFindString->addItems({LoadStrWDef(QStringLiteral("IDS_TRANSLATED"), QStringLiteral("Translated")),
                                 LoadStrWDef(QStringLiteral("IDS_ORIGINAL"), QStringLiteral("Original")),
                                 LoadStrWDef(QStringLiteral("IDS_REVISION"), QStringLiteral("Revision")),
                                 QStringLiteral("StringID")});
    else
        fldFindString->addItems({QStringLiteral("StringID"), LoadStrWDef(QStringLiteral("IDS_STRING"), QStringLiteral("String"))});
    fldFindString->setCurrentIndex(1);
}

void TfrmFind::rbtnGridOriginalClick() { FillStringFields(false); }

void TfrmFind::rbtnGridTranslationClick() { FillStringFields(true); }

// For titles the first press runs a query and shows its first row, and further presses with the
// same text step through that open result. Context strings and help IDs keep no result: each press
// looks the text up afresh, so a second press lands on the same page.
void TfrmFind::btnFindNextFieldClick()
{
    try {
        if (!Host)
            return;
        const bool translation = Host->TranslationMode();
        // The item's own name: its shown text is in the author's language.
        const QString field = fldField->currentData().isValid() ? fldField->currentData().toString() : fldField->currentText();
        const QString text = fldFindField->text();
        using L = TFindHost::PageList;

        if (field == QLatin1String("Topic Title") || field == QLatin1String("Popup Title")) {
            const bool popups = field == QLatin1String("Popup Title");
            if (text != LastFieldText || !m_results) {
                // The list lives in a dataset of its own, so the data module's work dataset
                // never stays on the translation connection.
                Connection *conn = translation ? Host->TranslationConnection() : Host->ProjectConnection();
                if (!conn)
                    return;
                // The SQL opens a bracket before the column name and this piece closes it. In a
                // project, an exact search gives "WHERE (Title=:X)" and a partial one "WHERE
                // (Title Like :X)". In a translation X is already the language, so the title is
                // bound to Y.
                const bool partial = xbxFieldPartial->isChecked();
                const QString compare = partial ? QStringLiteral(" Like :%1)") : QStringLiteral("=:%1)");
                QString sql;
                if (!translation)
                    sql = (popups ? QStringLiteral("select * from Popups WHERE (Title") : QStringLiteral("select * from Topics WHERE (Title")) +
                          compare.arg(QLatin1Char('X')) +
                          (popups ? QStringLiteral(" order by Title") : QStringLiteral(" order by ParentID, Sequence"));
                else
                    sql = (popups ? QStringLiteral("select * from TranslatedPopups WHERE (TrLanguage=:X) AND (OriginalTitle")
                                  : QStringLiteral("select * from TranslatedTopics WHERE (TrLanguage=:X) AND (OriginalTitle")) +
                          compare.arg(QLatin1Char('Y')) +
                          (popups ? QStringLiteral(" order by OriginalTitle") : QStringLiteral(" order by ParentID, Sequence"));
                m_results = std::make_unique<DataSet>(conn);
                m_results->SetCommandText(sql);
                const QString value = partial ? QStringLiteral("%") + text + QStringLiteral("%") : text;
                if (translation) {
                    m_results->ParamByName(QStringLiteral("X")).SetValue(Host->TrLanguage());
                    m_results->ParamByName(QStringLiteral("Y")).SetValue(value);
                } else {
                    m_results->ParamByName(QStringLiteral("X")).SetValue(value);
                }
                m_results->Open();
                LastResultID = 0;
                // The result is run to its end once to learn the ID of its last row, then put back
                // on the first row to show it. With the IDs 4, 9, 2 LastResultID becomes 2: three
                // presses show 4, 9 and 2, and the fourth reports the end.
                if (!m_results->IsEmpty()) {
                    m_results->Last();
                    LastResultID = m_results->FieldByName("ID").AsInteger();
                    m_results->First();
                }
                LastFieldText = text;
                if (m_results->IsEmpty()) {
                    // Nothing matches: nothing to open.
                    Message(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_FINISHED_SEARCHING_NOT_FOUND"));
                    return;
                }
            } else {
                // Tested before moving on, so the result stays on its last row and further presses
                // repeat the message. An empty result is kept as well: pressing again with the
                // same text ends here without a new query.
                if (m_results->IsEmpty() || m_results->FieldByName("ID").AsInteger() == LastResultID) {
                    Message(!translation && popups ? QStringLiteral("IDS_WARNING") : QStringLiteral("IDS_INFORMATION"),
                            QStringLiteral("IDS_FINISHED_SEARCHING"));
                    return;
                }
                m_results->Next();
            }
            const int id = m_results->FieldByName("ID").AsInteger();
            const L list = translation ? (popups ? L::TrPopups : L::TrTopics) : (popups ? L::Popups : L::Topics);
            Host->ShowPageList(list);
            Host->MakePageCurrent(list, id);
            Host->LoadPageOfList(list);
            return;
        }

        if (field == QLatin1String("Context String") || field == QLatin1String("HelpID")) {
            const bool helpId = field == QLatin1String("HelpID");
            const QString column = helpId ? QStringLiteral("HelpID") : QStringLiteral("ContextString");
            // The lookup goes to the project's tables in translation mode too. The ID found there
            // is then used to pick the page in the translated list.
            Connection *db = Host->ProjectConnection();
            if (!db)
                return;
            // The first row whose column holds the text; the names come from code.
            auto lookup = [&](const QString &table, int &id) {
                DataSet q(db);
                q.SetCommandText(QStringLiteral("SELECT ID FROM ") + table + QStringLiteral(" WHERE ") + column +
                                 QStringLiteral(" = :V ORDER BY ID"));
                q.ParamByName(QStringLiteral("V")).SetValue(text);
                q.Open();
                if (q.IsEmpty())
                    return false;
                // Written on a hit only; after a miss in Topics the caller's id is still untouched
                // for the lookup in Popups.
                id = q.FieldByName("ID").AsInteger();
                return true;
            };
            int id = 0;
            bool popup = false;
            // Topics come first, and Popups are asked only when no topic matches. A popup that
            // shares its context string with a topic is therefore not reached from here.
            if (!lookup(QStringLiteral("Topics"), id)) {
                if (!lookup(QStringLiteral("Popups"), id)) {
                    if (translation)
                        Message(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_FINISHED_SEARCHING_NOT_FOUND_TR_FIELD"),
                                helpId ? QStringLiteral("HelpID") : QStringLiteral("Context String"));
                    else
                        Message(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_FINISHED_SEARCHING_NOT_FOUND_FIELD"), column);
                    return;
                }
                popup = true;
            }
            const L list = translation ? (popup ? L::TrPopups : L::TrTopics) : (popup ? L::Popups : L::Topics);
            Host->ShowPageList(list);
            const bool made = Host->MakePageCurrent(list, id);
            // Only a project topic, or a project popup found by its HelpID, ends with a message
            // when the list cannot make it current. In the other cases the load is asked for
            // whatever MakePageCurrent returned.
            const bool checked = !translation && (!popup || helpId);
            if (checked && !made) {
                Message(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_THIS_X_WAS_NOT_FOUND"), column);
                return;
            }
            Host->LoadPageOfList(list);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnFindNextFieldClick exception: ") + What(e));
    }
}

// Starts from the focused row and makes each hit the new focused row, so repeated presses walk
// through the matches. There is no wrapping round: either end of the grid ends the search with a
// message.
void TfrmFind::btnFindNextStringClick()
{
    try {
        if (!Host)
            return;
        const bool original = rbtnGridOriginal->isChecked();
        VirtualTree *grid = Host->StringsGrid(original);
        if (!grid || !grid->GetFirst())
            return;
        const bool down = !rbtnUpString->isChecked();
        const QString text = fldFindStringField->text();
        const int column = fldFindString->currentIndex();
        // The revision column holds code-page text: the find text is compared in that form.
        const bool revision = !original && column == 2;
        // Converting there and back gives the find text the same substitutes for characters the
        // code page lacks as text that went through that page; compared directly, such characters
        // would not match.
        const QString wanted = revision ? CodePageToWide(WideToCodePage(text, AnsiCodePage()), AnsiCodePage()) : text;
        VirtualNode *node = grid->FocusedNode() ? grid->FocusedNode() : grid->GetFirst();
        for (;;) {
            // The step comes before the comparison; otherwise the row found last time would match
            // again and the search would not move.
            node = down ? grid->GetNext(node) : grid->GetPrevious(node);
            if (!node) {
                Message(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_FINISHED_SEARCHING"));
                return;
            }
            if (SearchCancelled)
                return;
            // Letter case counts here. An empty find text is contained in every string, so it
            // simply moves the focus one row per press.
            if (Host->StringsGridText(original, node, column).contains(wanted, Qt::CaseSensitive)) {
                grid->ClearSelection();
                grid->SetSelected(node, true);
                grid->SetFocusedNode(node);
                grid->ScrollIntoView(node, false);
                return;
            }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnFindNextString exception: ") + What(e));
    }
}

} // namespace qv
