/*
 * Runs the two keyword dialogs and, after an OK, checks the entry against the keywords read from
 * the database at that moment; a method that returns false leaves the caller's output argument
 * untouched.
 */
#include "mainwindow/pages/qv_KeywordDialogs.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_AddKeyword.h"
#include "dialogs/qv_EditKeyword.h"
#include "platform/forms/Dialogs.h"

#include <QLabel>
#include <QLineEdit>

namespace qv {

namespace {

// Without a data module the list is empty, so no keyword counts as taken.
QStringList AllKeywords()
{
    QStringList keywords;
    if (!dm)
        return keywords;
    DataSet keys(&dm->db);
    keys.SetCommandText(QStringLiteral("select Keyword from Keys"));
    keys.Open();
    for (keys.First(); !keys.Eof(); keys.Next())
        keywords.append(keys.FieldByName("Keyword").AsString());
    return keywords;
}

} // namespace

bool TKeywordDialogs::AskNewKeyword(TNewKeywordAnswer &answer)
{
    TfrmAddKeyword dlg(m_owner);
    if (ShowModal(dlg) != mrOk)
        return false;
    const QString keyword = dlg.fldKeyword->text();
    // The comparison ignores case: with "Index" stored, "index" is refused.
    if (keyword.isEmpty() || dlg.labCS->text().isEmpty() ||
        AllKeywords().contains(keyword, Qt::CaseInsensitive))
        return false;
    answer.Keyword = keyword;
    answer.ContextString = dlg.labCS->text();
    answer.Title = dlg.fldTopicTitle->text();
    return true;
}

bool TKeywordDialogs::AskRenamedKeyword(const QString &current, QString &updated)
{
    TfrmEditKeyword dlg(m_owner);
    dlg.labCurrent->setText(current);
    dlg.fldKeyword->setText(current);
    dlg.fldKeyword->selectAll();
    if (ShowModal(dlg) != mrOk)
        return false;
    const QString text = dlg.fldKeyword->text();
    // The list still contains the current keyword, so it is passed along for the comparison.
    if (text.isEmpty() || UpdatedKeywordTaken(AllKeywords(), current, text))
        return false;
    updated = text;
    return true;
}

} // namespace qv
