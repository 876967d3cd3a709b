// The unattended INI file's changes to the project: exclusions of the target being
// compiled, conditions in use and variable texts. They are real edits and stay.

#include "compiler/qv_Compile.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/ProfileIni.h"

namespace qv {

namespace {

// Leading and trailing blanks and control characters go, as the INI reader's callers trim.
QString TrimIni(const QString &s)
{
    int a = 0, b = int(s.size());
    while (a < b && s[a].unicode() <= ' ')
        ++a;
    while (b > a && s[b - 1].unicode() <= ' ')
        --b;
    return s.mid(a, b - a);
}

const char *ExclusionField(const QString &target)
{
    static const std::pair<const char *, const char *> fields[] = {
        {"winhelp", "ExcludeWinHelp"}, {"htmlhelp", "ExcludeHtmlHelp"}, {"wxwidgets", "ExcludeWxWidgets"},
        {"website", "ExcludeWebsiteHelp"}, {"rtf", "ExcludeRTF"}, {"pdf", "ExcludePDF"}, {"pocketpc", "ExcludePocketPC"}};
    for (const auto &[keyword, field] : fields)
        if (target == QLatin1String(keyword))
            return field;
    return nullptr;
}

bool TranslationMode(const QString &ini)
{
    return TrimIni(ReadIniString(ini, QStringLiteral("Translations"), QStringLiteral("CompileTranslation"), QString())) ==
           QLatin1String("Y");
}

void ApplyExclusions(DataSet &rows, const QString &ini, const QString &section, const char *field)
{
    // An INI without lines in the section changes no row: the rows are not walked (a look-up
    // and the messages for every page of the project).
    if (!rows.Active() || GetPrivateProfileSection(section, ini).isEmpty())
        return;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        ProcessMessages();
        const QString cs = rows.FieldByName(u"ContextString").AsString();
        const QString v = cs.isEmpty() ? QString() : TrimIni(ReadIniString(ini, section, cs, QString()));
        if (v != QLatin1String("Y") && v != QLatin1String("N"))
            continue;
        rows.Edit();
        if (field)
            rows.FieldByName(QLatin1String(field)).SetAsBoolean(v == QLatin1String("Y"));
        rows.Post();
    }
}

} // namespace

void TfrmCompile::ProcessCommandLineIniExcludes(const QString &target)
{
    try {
        const QString &ini = CommandLineIniFile;
        const bool tr = TranslationMode(ini);
        const char *field = ExclusionField(target.toLower());
        ApplyExclusions(tr ? m_dm.dsTrT : m_dm.dsT, ini, QStringLiteral("ExcludeTopics"), field);
        ApplyExclusions(tr ? m_dm.dsTrP : m_dm.dsP, ini, QStringLiteral("ExcludePopups"), field);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ProcessCommandLineIniExcludes exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::ProcessCommandLineIniConditions()
{
    try {
        DataSet &c = m_dm.dsConditions;
        for (c.First(); !c.Eof(); c.Next()) {
            ProcessMessages();
            const QString v = TrimIni(ReadIniString(CommandLineIniFile, QStringLiteral("Conditions"),
                                                    c.FieldByName(u"Condition").AsString(), QString()));
            if (v != QLatin1String("Y") && v != QLatin1String("N"))
                continue;
            c.Edit();
            c.FieldByName(u"Use").SetAsBoolean(v == QLatin1String("Y"));
            c.Post();
        }
        // As if the author had pressed "Refresh All Pages", also when nothing changed.
        m_host.RefreshAllPages();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ProcessCommandLineIniConditions exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::ProcessCommandLineIniVariables()
{
    try {
        DataSet &base = m_dm.dsV;
        if (!base.Active() || base.IsEmpty())
            return;
        const bool tr = TranslationMode(CommandLineIniFile);
        DataSet &rows = tr ? m_dm.dsTrVar : base;
        if (!rows.Active())
            return;
        bool changedBase = false;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            ProcessMessages();
            const QString marker = rows.FieldByName(u"Variable").AsString();
            if (marker.size() < 3)
                continue;
            const QString key = marker.mid(2, marker.size() - 3);
            // A variable's content from the unattended INI file is its first 254 characters, as
            // INI files written for this compile have always been read.
            const QString v = TrimIni(ReadIniString(CommandLineIniFile, QStringLiteral("Variables"), key, QString()).left(254));
            if (v.isEmpty())
                continue;
            RVDocument doc;
            doc.AddNL(v, 0, 0);
            doc.DeleteUnusedStyles(true, true, true);
            const QByteArray content = RVStream::SaveRVF(doc);
            if (!tr) {
                // ReplaceWith is declared as text: written through the field the stream's
                // bytes would pass through UTF-8. Bound as bytes they stay as they are.
                m_dm.db.Execute(QStringLiteral("UPDATE Variables SET ReplaceWith = :R, PlainText = :P WHERE ID = :I"),
                                {{QStringLiteral("R"), content}, {QStringLiteral("P"), true},
                                 {QStringLiteral("I"), rows.FieldByName(u"ID").AsInteger()}});
                changedBase = true;
                continue;
            }
            rows.Edit();
            rows.FieldByName(u"ReplaceWithTranslated").SetAsBytes(content);
            if (base.Locate(QStringLiteral("ID"), rows.FieldByName(u"ID").AsInteger())) {
                base.Edit();
                base.FieldByName(u"PlainText").SetAsBoolean(true);
                base.Post();
            }
            rows.Post();
        }
        if (changedBase)
            base.Refresh();
    } catch (const std::exception &e) {
        if (m_dm.dsV.Active())
            m_dm.dsV.Refresh();
        LogMessage(QStringLiteral("ProcessCommandLineIniVariables exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
