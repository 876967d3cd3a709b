/*
 * Renumbers help IDs and keeps the context strings that links and keywords use in step with the
 * topics. Both entry points hold a TPostBatch while they post through the data module's shared
 * datasets, so those datasets are left on other rows, or closed, afterwards. ImportHelpMap calls
 * ChangeContextString when a page gets another context string; ResetHelpIDs changes numbers only
 * and needs no such step.
 */
#include "import/qv_HelpIDs.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "import/qv_PostBatch.h"

namespace qv {

namespace {

// The project's numbers are kept in the first row of dm.ds, so the cursor is moved there before
// the edit.
void SetProjectNumber(Tdm &dm, const char16_t *field, qint64 value)
{
    DataSet &p = dm.ds;
    p.CheckBrowseMode();
    p.First();
    p.Edit();
    p.FieldByName(QStringView(field)).SetAsInt64(value);
    p.Post();
}

// Leaves the dataset closed with its new command, so that the caller can set parameters before
// calling Open.
void OpenOn(Tdm &dm, DataSet &ds, const QString &sql)
{
    ds.Close();
    ds.SetConnection(&dm.db);
    ds.SetCommandText(sql);
}

} // namespace

// With TopicStart 100, Step 10 and three pages, the pages get 100, 110 and 120. The counter then
// stands at 130, and one step is taken off again to store 120 in NextHelpID. Popups are counted in
// the same way from PopupStart.
void ResetHelpIDs(Tdm &dm, const TResetHelpIDs &r)
{
    TPostBatch batch(dm.db);
    DataSet &t = dm.dsT;
    t.CheckBrowseMode();
    qint64 number = r.TopicStart;
    for (int id : r.ContentsOrder) {
        if (r.BetweenPages)
            r.BetweenPages();
        // An ID that is not found, or a page of another type, uses up no number: the next heading
        // or topic takes the one that was due.
        if (!t.Locate(QStringLiteral("ID"), id))
            continue;
        const QString type = t.FieldByName(u"PageType").AsString();
        if (type != u"H" && type != u"T")
            continue;
        const QString before = t.FieldByName(u"HelpID").AsString();
        t.Edit();
        t.FieldByName(u"HelpID").SetAsInt64(number);
        t.Post();
        LogMessage(QStringLiteral("HelpID was ") + before + QStringLiteral(", stored ") +
                   t.FieldByName(u"HelpID").AsString() + QStringLiteral(", expected ") + QString::number(number));
        number += r.Step;
    }
    SetProjectNumber(dm, u"NextHelpID", number - r.Step);

    number = r.PopupStart;
    // The popups are walked through a borrowed dataset in title order. If dm.dsP is open it is
    // requeried afterwards, so that it shows the new numbers.
    DataSet &p = dm.dsAddTopic;
    OpenOn(dm, p, QStringLiteral("select * from Popups order by Title"));
    p.Open();
    for (p.First(); !p.Eof(); p.Next()) {
        p.Edit();
        p.FieldByName(u"HelpID").SetAsInt64(number);
        p.Post();
        number += r.Step;
    }
    p.Close();
    if (dm.dsP.Active())
        dm.dsP.Requery();
    SetProjectNumber(dm, u"NextPopupHelpID", number - r.Step);
}

// Changes only the rows that refer to the page. The page's own ContextString is left for the
// caller to store.
void ChangeContextString(Tdm &dm, const QString &oldCs, const QString &newCs)
{
    LogMessage(QStringLiteral("ChangeContextString from: ") + oldCs + QStringLiteral(", to ") + newCs);
    DataSet &f = dm.dsFind;
    // Each row gives a query for the old string, the column that takes the new one, and the column
    // named in the log. Links are searched twice because a page can stand at either end.
    const struct {
        const char *sql;
        const char16_t *field;
        const char16_t *shown;
        const char *log;
    } steps[] = {
        {"select * from Links where LinkToCS=:V", u"LinkToCS", u"LinkID", "Updated Link with LinkToCS "},
        {"select * from Links where LinkFromCS=:V", u"LinkFromCS", u"LinkID", "Updated Link with LinkFromCS "},
        {"select * from KeysTopics where ContextString=:V", u"ContextString", u"Keyword", "Updated KeysTopics: "},
    };
    for (const auto &s : steps) {
        OpenOn(dm, f, QLatin1String(s.sql));
        f.ParamByName(QStringLiteral("V")).SetValue(oldCs);
        f.Open();
        for (f.First(); !f.Eof(); f.Next()) {
            f.Edit();
            f.FieldByName(QStringView(s.field)).SetAsString(newCs);
            f.Post();
            LogMessage(QLatin1String(s.log) + f.FieldByName(QStringView(s.shown)).AsString());
        }
        f.Close();
    }
}

QStringList ImportHelpMap(Tdm &dm, const QString &mapFile, const QStringList &lines)
{
    QStringList report{QStringLiteral("Reading in : ") + mapFile};
    TPostBatch batch(dm.db);
    DataSet &t = dm.dsT;
    t.CheckBrowseMode();
    // Requeried so that Locate searches the rows as they are stored now.
    t.Requery();
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QStringLiteral("#define")))
            continue;
        // The 7 is the length of "#define". From "#define intro_page 0x3E9" come the name
        // "intro_page" and the text "0x3E9", which is 1001.
        const QString rest = line.mid(7).trimmed();
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        const QString cs = rest.left(blank);
        const QString numberText = rest.mid(blank + 1).trimmed();
        // A define without any "0x" is passed over without a report line; one that has it but
        // cannot be read is reported below.
        if (!numberText.contains(QStringLiteral("0x")))
            continue;
        bool ok = false;
        const qint64 number = numberText.mid(numberText.indexOf(QStringLiteral("0x")) + 2).toLongLong(&ok, 16);
        // The digits are taken from behind the "0x", so "-0x10" would convert to 16; the test of
        // the start refuses it. "0x-5" converts to a negative number and is refused as well, as
        // are trailing text and overflow, which clear ok.
        if (!ok || number < 0 || !numberText.startsWith(QStringLiteral("0x"))) {
            report << QStringLiteral("PROBLEM: Hex HelpID [") + numberText +
                          QStringLiteral("] does not convert to a valid HelpID number.");
            continue;
        }
        // The context string is looked up first and decides: the page found keeps its string and
        // takes the map's number. Only when no page has the string does the number choose the
        // page, which then takes the string.
        if (t.Locate(QStringLiteral("ContextString"), cs)) {
            const QString old = t.FieldByName(u"HelpID").AsString();
            if (t.FieldByName(u"HelpID").AsInt64() == number) {
                report << QStringLiteral("NO CHANGE REQUIRED: ContextString [") + cs + QStringLiteral("] was found with HelpID [") +
                              old + QStringLiteral("]");
            } else {
                report << QStringLiteral("CHANGED: ContextString [") + cs + QStringLiteral("] was found and HelpID [") + old +
                              QStringLiteral("] was changed to [") + numberText + QStringLiteral("]");
                t.Edit();
                t.FieldByName(u"HelpID").SetAsInt64(number);
                t.Post();
            }
        } else if (t.Locate(QStringLiteral("HelpID"), number)) {
            const QString old = t.FieldByName(u"ContextString").AsString();
            if (old != cs) {
                report << QStringLiteral("CHANGED: HelpID [") + numberText + QStringLiteral("] was found and ContextString [") + old +
                              QStringLiteral("] was changed to [") + cs + QStringLiteral("]");
                // Links to the page and its keywords go by context string: they follow it.
                ChangeContextString(dm, old, cs);
                // The references were changed through dm.dsFind, so t still stands on the page
                // located by its HelpID.
                t.Edit();
                t.FieldByName(u"ContextString").SetAsString(cs);
                t.Post();
            } else {
                report << QStringLiteral("NO CHANGE REQUIRED: HelpID [") + t.FieldByName(u"HelpID").AsString() +
                              QStringLiteral("] found with ContextString [") + cs + QStringLiteral("]");
            }
        } else {
            report << QStringLiteral("NOT FOUND: Neither ContextString [") + cs + QStringLiteral("] nor HelpID [") +
                          QString::number(number) + QStringLiteral("] were found in this Project.");
        }
    }
    return report;
}

} // namespace qv
