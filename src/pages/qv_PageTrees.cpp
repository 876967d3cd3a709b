#include "pages/qv_PageTrees.h"

#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/tree/TreeRowsBuilder.h"
#include "platform/tree/VirtualTree.h"

#include <vector>

namespace qv {

namespace {

void Str(DataSet &ds, const char *column, QString &out)
{
    if (Field *f = ds.FindField(QLatin1String(column)))
        out = f->AsString();
}

void Int(DataSet &ds, const char *column, int &out)
{
    if (Field *f = ds.FindField(QLatin1String(column)))
        out = f->IsNull() ? 0 : f->AsInteger();
}

void Bool(DataSet &ds, const char *column, bool &out)
{
    if (Field *f = ds.FindField(QLatin1String(column)))
        out = !f->IsNull() && f->AsBoolean();
}

void IntText(DataSet &ds, const char *column, QString &out)
{
    if (Field *f = ds.FindField(QLatin1String(column)))
        out = QString::number(f->IsNull() ? 0 : f->AsInt64());
}

void ExclusionFlags(TPageNodeData &r, DataSet &ds)
{
    Bool(ds, "ExcludeHtmlHelp", r.ExcludeHtmlHelp);
    Bool(ds, "ExcludeWinHelp", r.ExcludeWinHelp);
    Bool(ds, "ExcludeWebsiteHelp", r.ExcludeWebsiteHelp);
    Bool(ds, "ExcludePrintable", r.ExcludePrintable);
    Bool(ds, "ExcludeRTF", r.ExcludeRTF);
    Bool(ds, "ExcludePDF", r.ExcludePDF);
    Bool(ds, "ExcludePocketPC", r.ExcludePocketPC);
    Bool(ds, "ExcludeEBook", r.ExcludeEBook);
    Bool(ds, "ExcludeWxWidgets", r.ExcludeWxWidgets);
    Bool(ds, "Completed", r.Locked);
}

void PageKindFrom(TPageNodeData &r, DataSet &ds)
{
    if (Field *f = ds.FindField(u"PageType"))
        r.PageKind = PageKindOf(f->AsString());
}

void ReferencedFrom(TPageNodeData &r, DataSet &ds)
{
    int referenced = 0;
    Int(ds, "ReferencedProject", referenced);
    r.ReferencedProject = referenced > 0 ? referenced : 0;
}

} // namespace

PageTreeShape ContentsTreeShape()
{
    return {tkContents, QStringLiteral("select * from Topics order by ParentID, Sequence"), true,
            QStringLiteral("ImageIndex"), QStringLiteral("Title"), false};
}

PageTreeShape PopupsTreeShape()
{
    return {tkPopups, QStringLiteral("select * from Popups order by Title"), true, QString(), QStringLiteral("Title"),
            true};
}

PageTreeShape IndexTreeShape()
{
    return {tkIndex, QStringLiteral("select * from Keys order by ParentID, Sequence"), true, QString(),
            QStringLiteral("Keyword"), false};
}

PageTreeShape NavigationTreeShape()
{
    return {tkNavigation, QStringLiteral("select * from Topics order by HelpID"), false, QStringLiteral("ImageIndex"),
            QStringLiteral("Title"), false};
}

PageTreeShape TrContentsListShape()
{
    return {tkTrContents,
            QStringLiteral("select * from TranslatedTopics where TrLanguage=:X order by StatusIndex, TranslatedTitle"),
            false, QStringLiteral("StatusIndex"), QStringLiteral("TranslatedTitle"), false};
}

PageTreeShape TrContentsTreeShape()
{
    return {tkTrContents, QStringLiteral("select * from TranslatedTopics where TrLanguage=:X order by ParentID, Sequence"),
            true, QStringLiteral("StatusIndex"), QStringLiteral("TranslatedTitle"), false};
}

PageTreeShape TrPopupsTreeShape()
{
    return {tkTrPopups,
            QStringLiteral("select * from TranslatedPopups where TrLanguage=:X order by StatusIndex, TranslatedTitle"),
            false, QStringLiteral("StatusIndex"), QStringLiteral("TranslatedTitle"), false};
}

PageTreeShape TrIndexTreeShape()
{
    return {tkTrIndex, QStringLiteral("select * from TranslatedKeys where TrLanguage=:X order by StatusIndex"), false,
            QStringLiteral("StatusIndex"), QStringLiteral("KeywordTranslated"), false};
}

PageTreeShape TrStringsTreeShape()
{
    return {tkStrings, QStringLiteral("select * from TranslatedStrings where TrLanguage=:X"), false,
            QStringLiteral("StatusIndex"), QStringLiteral("TranslatedString"), false};
}

PageTreeShape StringsTreeShape()
{
    return {tkStrings, QStringLiteral("select * from Strings"), false, QString(), QStringLiteral("StringID"), false};
}

PageTreeShape TrVariablesTreeShape()
{
    return {tkTrVariables, QStringLiteral("select * from TranslatedVariables where TrLanguage=:X order by StatusIndex"),
            false, QStringLiteral("StatusIndex"), QStringLiteral("Variable"), false};
}

PageTreeShape TrWindowsTreeShape()
{
    return {tkTrWindows, QStringLiteral("select * from TranslatedWindows where TrLanguage=:X order by StatusIndex"), false,
            QStringLiteral("StatusIndex"), QStringLiteral("Name"), false};
}

void FillPageNodeRecord(TPageNodeData &r, DataSet &ds, const PageTreeShape &shape)
{
    Int(ds, "ID", r.TableID);
    const QString &view = shape.ViewField;
    if (shape.PopupRecord) {
        // Popups carry no page type or icon of their own.
        Str(ds, "Title", r.Title);
        Str(ds, "ContextString", r.ContextString);
        IntText(ds, "HelpID", r.HelpID);
        Bool(ds, "Revised", r.Revised);
        ExclusionFlags(r, ds);
        IntText(ds, "StatusIndex", r.SecondText);
        ReferencedFrom(r, ds);
        r.PageKind = 0;
        r.ImageIndex = 0;
    } else if (view == QLatin1String("Title")) {
        Str(ds, "Title", r.Title);
        Int(ds, "ImageIndex", r.ImageIndex);
        Str(ds, "ContextString", r.ContextString);
        IntText(ds, "HelpID", r.HelpID);
        Bool(ds, "Revised", r.Revised);
        PageKindFrom(r, ds);
        ExclusionFlags(r, ds);
        IntText(ds, "StatusIndex", r.SecondText);
        if (shape.Kind == tkContents)
            ReferencedFrom(r, ds);
    } else if (view == QLatin1String("Keyword")) {
        Str(ds, "Keyword", r.SecondText);
    } else if (view == QLatin1String("TranslatedTitle")) {
        Str(ds, "TranslatedTitle", r.Title);
        Str(ds, "OriginalTitle", r.OriginalText);
        Int(ds, "StatusIndex", r.ImageIndex);
        Str(ds, "TrRevision", r.TrRevision);
        Str(ds, "ContextString", r.ContextString);
        IntText(ds, "HelpID", r.HelpID);
        if (shape.Kind == tkTrContents)
            PageKindFrom(r, ds);
        ExclusionFlags(r, ds);
    } else if (view == QLatin1String("KeywordTranslated")) {
        Str(ds, "KeywordTranslated", r.SecondText);
        Str(ds, "KeywordOriginal", r.OriginalText);
        Int(ds, "StatusIndex", r.ImageIndex);
        Str(ds, "TrRevision", r.TrRevision);
    } else if (view == QLatin1String("StringID")) {
        Str(ds, "StringID", r.Title);
        Str(ds, "String", r.OriginalText);
    } else if (view == QLatin1String("TranslatedString")) {
        Str(ds, "StringID", r.SecondText);
        Str(ds, "TranslatedString", r.Title);
        Str(ds, "OriginalString", r.OriginalText);
        Int(ds, "StatusIndex", r.ImageIndex);
        Str(ds, "TrRevision", r.TrRevision);
    } else if (view == QLatin1String("Name") || view == QLatin1String("Variable")) {
        Str(ds, view == QLatin1String("Name") ? "Name" : "Variable", r.Title);
        if (view == QLatin1String("Name") || shape.ImageField == QLatin1String("StatusIndex")) {
            Int(ds, "StatusIndex", r.ImageIndex);
            Str(ds, "TrRevision", r.TrRevision);
        }
    } else if (view == QLatin1String("Condition")) {
        Str(ds, "Condition", r.Title);
        Int(ds, "Color", r.PageKind);
        IntText(ds, "FontColor", r.HelpID);
        r.ImageIndex = 0;
        Bool(ds, "Use", r.Revised);
    } else if (view == QLatin1String("ReferencedProject")) {
        IntText(ds, "ReferencedProject", r.Title);
    }
}

PageTreeFill FillPageTree(VirtualTree &tree, Connection &db, const PageTreeShape &shape, const QString &language)
{
    std::vector<TreeRow> rows;
    std::vector<TPageNodeData> records;
    DataSet ds(&db);
    ds.SetCommandText(shape.Sql);
    if (shape.Sql.contains(QLatin1String(":X")))
        ds.ParamByName(QStringLiteral("X")).SetValue(language);
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TPageNodeData rec;
        FillPageNodeRecord(rec, ds, shape);
        TreeRow row;
        row.Key = ds.FieldByName(u"ID").AsInt64();
        row.ParentKey = 0;
        if (shape.Hierarchy)
            if (Field *p = ds.FindField(u"ParentID"))
                row.ParentKey = p->IsNull() ? 0 : p->AsInt64();
        row.Text = shape.ViewField == QLatin1String("Keyword") || shape.ViewField == QLatin1String("KeywordTranslated")
                       ? rec.SecondText
                       : rec.Title;
        rec.DBKey = double(row.Key);
        rows.push_back(row);
        records.push_back(std::move(rec));
    }
    ds.Close();

    tree.Clear();
    tree.SetNodeDataType<TPageNodeData>();
    const TreeBuildResult built =
        TreeRowsBuilder::Build(tree, rows, [&records](VirtualTree &t, PVirtualNode node, std::size_t row) {
            if (TPageNodeData *data = t.GetNodeData<TPageNodeData>(node)) {
                *data = records[row];
                // Only the data-aware tree needs its own bookkeeping.
                data->DBKey = 0;
            }
        });
    return {built.NodeCount, built.DroppedKeys};
}

} // namespace qv
