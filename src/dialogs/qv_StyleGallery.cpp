/*
 * Works on the project's Styles table through one shared DataSet: it builds a two-root tree of
 * styles, copies a row into a TGalleryStyle and back, and adds or deletes rows. The dataset's
 * cursor is shared state, so reads and writes of a style first move it to the row by StyleID.
 * Nodes is a snapshot that LoadVStylesTree builds from the table; adding, deleting and a save
 * whose row is gone build it again. StylesModified and the caller's list of changed IDs carry the
 * outcome back to the opener.
 */
#include "dialogs/qv_StyleGallery.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"

namespace qv {

namespace {

// The built-in text also stands in when the lookup gives an empty string, so a message box never
// comes up blank. Both arguments are read as Latin-1, so a default text has to stay within that
// character set.
QString GalleryKey(const char *k, const char *def)
{
    const QString s = LoadStrWDef(QString::fromLatin1(k), QString::fromLatin1(def));
    return s.isEmpty() ? QString::fromLatin1(def) : s;
}

// These helpers act on whichever row the cursor is on. Locate the row before reading, and call
// Edit or Append before using the setters.
int Int(DataSet &ds, const char *name) { return ds.FieldByName(QLatin1String(name)).AsInteger(); }
bool Bool(DataSet &ds, const char *name) { return ds.FieldByName(QLatin1String(name)).AsBoolean(); }
QString Str(DataSet &ds, const char *name) { return ds.FieldByName(QLatin1String(name)).AsString(); }
void SetInt(DataSet &ds, const char *name, int v) { ds.FieldByName(QLatin1String(name)).SetAsInteger(v); }
void SetBool(DataSet &ds, const char *name, bool v) { ds.FieldByName(QLatin1String(name)).SetAsBoolean(v); }
void SetStr(DataSet &ds, const char *name, const QString &v) { ds.FieldByName(QLatin1String(name)).SetAsString(v); }

} // namespace

// Both arguments are kept by reference, so the dataset and the ID list must outlive the model.
// Nodes stays empty until LoadVStylesTree runs.
TStyleGalleryModel::TStyleGalleryModel(DataSet &styles, QStringList &changedStyleIDs)
    : m_ds(styles), m_changed(changedStyleIDs)
{
}

// A stored value outside 1 to 3 counts as left, so an unknown number still gives a usable
// alignment.
int TStyleGalleryModel::StoredToEditorAlignment(int stored)
{
    switch (stored) {
    case 1: return rvaCenter;
    case 2: return rvaRight;
    case 3: return rvaJustify;
    default: return rvaLeft;
    }
}

int TStyleGalleryModel::EditorToStoredAlignment(int editor)
{
    switch (editor) {
    case rvaCenter: return 1;
    case rvaRight: return 2;
    case rvaJustify: return 3;
    default: return 0;
    }
}

// The two functions undo each other only for 100, 150 and 200. A stored 120 gives entry 0, which
// turns back into 100.
int TStyleGalleryModel::LineSpacingEntry(int percent) { return percent == 150 ? 1 : percent == 200 ? 2 : 0; }
int TStyleGalleryModel::LineSpacingOfEntry(int entry) { return entry == 1 ? 150 : entry == 2 ? 200 : 100; }

// Moves the cursor through the table, so a caller that needs a certain row afterwards must locate
// it again. Parent holds an index into Nodes, which is why the root is appended before its
// children.
void TStyleGalleryModel::LoadVStylesTree()
{
    Nodes.clear();
    if (!m_ds.Active())
        m_ds.Open();
    m_ds.CheckBrowseMode();
    // Two passes per group keep the table's own order of the children.
    for (int group = 0; group < 2; ++group) {
        const int rootType = group == 0 ? gstDefaultText : gstDefaultPara;
        const int childType = group == 0 ? gstText : gstPara;
        int root = -1;
        // Only the first row of the root type becomes the root; the scan stops there.
        for (m_ds.First(); !m_ds.Eof(); m_ds.Next())
            if (Int(m_ds, "StyleType") == rootType) {
                root = int(Nodes.size());
                Nodes.append({Int(m_ds, "StyleID"), rootType, Str(m_ds, "StyleName"), -1});
                break;
            }
        // Children need a root's index as their Parent, so a group without a root row is left out
        // of the tree entirely.
        if (root < 0)
            continue;
        for (m_ds.First(); !m_ds.Eof(); m_ds.Next())
            if (Int(m_ds, "StyleType") == childType)
                Nodes.append({Int(m_ds, "StyleID"), childType, Str(m_ds, "StyleName"), root});
    }
}

int TStyleGalleryModel::IndexOf(int styleID) const
{
    for (int i = 0; i < Nodes.size(); ++i)
        if (Nodes[i].StyleID == styleID)
            return i;
    return -1;
}

// Leaves the cursor on the style's row when it returns true. The search is skipped if the cursor
// is already there; with Bof or Eof set the current row is not relied on and Locate decides.
bool TStyleGalleryModel::LocateID(int styleID)
{
    m_ds.CheckBrowseMode();
    if (!m_ds.IsEmpty() && !m_ds.Eof() && !m_ds.Bof() && Int(m_ds, "StyleID") == styleID)
        return true;
    return m_ds.Locate(QStringLiteral("StyleID"), styleID);
}

// When the style is not found, the caller's values stay as they were.
bool TStyleGalleryModel::Load(int styleID, TGalleryStyle &s)
{
    if (!LocateID(styleID))
        return false;
    // Only one branch below is filled in, so the reset keeps a text style from carrying over the
    // borders or indents of a paragraph style loaded earlier, and the reverse.
    s = TGalleryStyle();
    s.StyleID = styleID;
    s.StyleType = Int(m_ds, "StyleType");
    s.StyleName = Str(m_ds, "StyleName");
    s.DefaultStyle = Bool(m_ds, "DefaultStyle");
    if (s.IsText()) {
        s.FontName = Str(m_ds, "FontName");
        s.Size = Int(m_ds, "Size");
        s.Charset = Str(m_ds, "Charset");
        s.Color = Int(m_ds, "Color");
        // NULL means no background colour. Saving the style later writes kColorNone into the
        // column instead of NULL.
        s.BackColor = m_ds.FieldByName(QLatin1String("BackColor")).IsNull() ? kColorNone : Int(m_ds, "BackColor");
        s.Bold = Bool(m_ds, "StyleBold");
        s.Italic = Bool(m_ds, "StyleItalic");
        s.Underline = Bool(m_ds, "StyleUnderline");
        s.StrikeOut = Bool(m_ds, "StyleStrikeout");
        s.Overline = Bool(m_ds, "StyleExOverline");
        s.AllCaps = Bool(m_ds, "StyleExAllCaps");
        s.VShift = Int(m_ds, "VShift");
        s.Unicode = Bool(m_ds, "Unicode");
        // RTF wins when both flags are set in the row; the next save then clears OptionHtml.
        s.Code = Bool(m_ds, "OptionRtf") ? TGalleryStyle::CodeRtf : Bool(m_ds, "OptionHtml") ? TGalleryStyle::CodeHtml : TGalleryStyle::CodeNone;
    } else {
        s.Alignment = StoredToEditorAlignment(Int(m_ds, "Alignment"));
        s.SpaceBefore = Int(m_ds, "SpaceBefore");
        s.SpaceAfter = Int(m_ds, "SpaceAfter");
        // The list has no entry for other values; Single is shown and saved.
        s.LineSpacing = LineSpacingOfEntry(LineSpacingEntry(Int(m_ds, "LineSpacing")));
        s.LeftIndent = Int(m_ds, "LeftIndent");
        s.RightIndent = Int(m_ds, "RightIndent");
        s.FirstIndent = Int(m_ds, "FirstIndent");
        s.BorderStyle = Int(m_ds, "BorderStyle");
        s.BorderColor = Int(m_ds, "BorderColor");
        s.BorderWidth = Int(m_ds, "BorderWidth");
        s.BorderInternalWidth = Int(m_ds, "BorderInternalWidth");
        s.BorderVisibleLeft = Bool(m_ds, "BorderVisibleLeft");
        s.BorderVisibleTop = Bool(m_ds, "BorderVisibleTop");
        s.BorderVisibleRight = Bool(m_ds, "BorderVisibleRight");
        s.BorderVisibleBottom = Bool(m_ds, "BorderVisibleBottom");
        s.BorderLeft = Int(m_ds, "BorderLeft");
        s.BorderTop = Int(m_ds, "BorderTop");
        s.BorderRight = Int(m_ds, "BorderRight");
        s.BorderBottom = Int(m_ds, "BorderBottom");
        s.BackgroundColor = m_ds.FieldByName(QLatin1String("BackgroundColor")).IsNull() ? kColorNone : Int(m_ds, "BackgroundColor");
        s.PadLeft = Int(m_ds, "PadLeft");
        s.PadTop = Int(m_ds, "PadTop");
        s.PadRight = Int(m_ds, "PadRight");
        s.PadBottom = Int(m_ds, "PadBottom");
    }
    return true;
}

// The list belongs to the caller and holds IDs as text. Saving the same style twice leaves a
// single entry.
void TStyleGalleryModel::NoteChanged(int styleID)
{
    StylesModified = true;
    const QString id = QString::number(styleID);
    if (!m_changed.contains(id))
        m_changed << id;
}

// StyleType and DefaultStyle are not written, so a save cannot move a style to the other group or
// change its default mark. Nodes is not updated on success either, so a new name is not in the
// tree yet.
bool TStyleGalleryModel::SaveTextStyle(const TGalleryStyle &s)
{
    if (!LocateID(s.StyleID)) {
        LogMessage(QStringLiteral("Style Gallery - style %1 is no longer in the table; nothing saved").arg(s.StyleID));
        LoadVStylesTree();
        return false;
    }
    m_ds.Edit();
    LogMessage(QStringLiteral("Style Gallery - updating TextStyle:") + s.StyleName);
    // A cleared name field still gives the row a name: style 12 is saved as "Style12".
    SetStr(m_ds, "StyleName", s.StyleName.isEmpty() ? QStringLiteral("Style") + QString::number(s.StyleID) : s.StyleName);
    SetStr(m_ds, "FontName", s.FontName);
    SetInt(m_ds, "Size", s.Size);
    SetStr(m_ds, "Charset", s.Charset);
    SetInt(m_ds, "Color", s.Color);
    SetInt(m_ds, "BackColor", s.BackColor);
    SetBool(m_ds, "StyleBold", s.Bold);
    SetBool(m_ds, "StyleItalic", s.Italic);
    SetBool(m_ds, "StyleUnderline", s.Underline);
    SetBool(m_ds, "StyleStrikeout", s.StrikeOut);
    SetBool(m_ds, "StyleExOverline", s.Overline);
    SetBool(m_ds, "StyleExAllCaps", s.AllCaps);
    SetInt(m_ds, "VShift", s.VShift);
    SetBool(m_ds, "Unicode", s.Unicode);
    // Both flags come from the one Code value, so at most one of them is written as true.
    SetBool(m_ds, "OptionRtf", s.Code == TGalleryStyle::CodeRtf);
    SetBool(m_ds, "OptionHtml", s.Code == TGalleryStyle::CodeHtml);
    // The change is noted after the row is posted, so the ID is recorded once the values are in
    // the table.
    m_ds.Post();
    NoteChanged(s.StyleID);
    return true;
}

// Follows the same steps as SaveTextStyle with the paragraph columns.
bool TStyleGalleryModel::SaveParaStyle(const TGalleryStyle &s)
{
    if (!LocateID(s.StyleID)) {
        LogMessage(QStringLiteral("Style Gallery - style %1 is no longer in the table; nothing saved").arg(s.StyleID));
        LoadVStylesTree();
        return false;
    }
    m_ds.Edit();
    LogMessage(QStringLiteral("Style Gallery - updating ParaStyle:") + s.StyleName);
    SetStr(m_ds, "StyleName", s.StyleName.isEmpty() ? QStringLiteral("Style") + QString::number(s.StyleID) : s.StyleName);
    // The struct holds the editor's numbering, so it has to be turned back into the table's before
    // writing.
    SetInt(m_ds, "Alignment", EditorToStoredAlignment(s.Alignment));
    SetInt(m_ds, "SpaceBefore", s.SpaceBefore);
    SetInt(m_ds, "SpaceAfter", s.SpaceAfter);
    SetInt(m_ds, "LineSpacing", s.LineSpacing);
    SetInt(m_ds, "LeftIndent", s.LeftIndent);
    SetInt(m_ds, "RightIndent", s.RightIndent);
    SetInt(m_ds, "FirstIndent", s.FirstIndent);
    SetInt(m_ds, "BorderColor", s.BorderColor);
    SetInt(m_ds, "BorderWidth", s.BorderWidth);
    SetInt(m_ds, "BorderInternalWidth", s.BorderInternalWidth);
    SetBool(m_ds, "BorderVisibleLeft", s.BorderVisibleLeft);
    SetBool(m_ds, "BorderVisibleTop", s.BorderVisibleTop);
    SetBool(m_ds, "BorderVisibleRight", s.BorderVisibleRight);
    SetBool(m_ds, "BorderVisibleBottom", s.BorderVisibleBottom);
    SetInt(m_ds, "BorderStyle", s.BorderStyle);
    SetInt(m_ds, "BorderLeft", s.BorderLeft);
    SetInt(m_ds, "BorderTop", s.BorderTop);
    SetInt(m_ds, "BorderRight", s.BorderRight);
    SetInt(m_ds, "BorderBottom", s.BorderBottom);
    SetInt(m_ds, "BackgroundColor", s.BackgroundColor);
    SetInt(m_ds, "PadLeft", s.PadLeft);
    SetInt(m_ds, "PadTop", s.PadTop);
    SetInt(m_ds, "PadRight", s.PadRight);
    SetInt(m_ds, "PadBottom", s.PadBottom);
    m_ds.Post();
    NoteChanged(s.StyleID);
    return true;
}

// An empty name returns -1 with an empty message, so the caller has nothing to show. On success
// the cursor has been moved by the tree reload and need not be on the new row.
int TStyleGalleryModel::AddStyle(bool paragraph, const QString &name, QString &message)
{
    message.clear();
    if (name.isEmpty())
        return -1;
    m_ds.CheckBrowseMode();
    // The search covers the whole table, so a text style and a paragraph style cannot share a
    // name.
    if (m_ds.Locate(QStringLiteral("StyleName"), name)) {
        message = GalleryKey("IDS_STYLE_EXISTS", "Sorry, but a Style with this name already exists. Please choose a unique name. Thank you.");
        return -1;
    }
    // The new ID is one above the highest in use: 0, 1 and 7 give 8, leaving the gap unfilled.
    // Starting at -1 makes the first ID in an empty table 0.
    int id = -1;
    for (m_ds.First(); !m_ds.Eof(); m_ds.Next())
        id = std::max(id, Int(m_ds, "StyleID"));
    ++id;
    m_ds.Append();
    SetInt(m_ds, "StyleID", id);
    SetInt(m_ds, "ParentID", 0);
    SetStr(m_ds, "StyleName", name);
    if (paragraph) {
        SetInt(m_ds, "StyleType", gstPara);
        SetInt(m_ds, "Alignment", 0);
        SetInt(m_ds, "BackgroundColor", kColorNone);
        SetInt(m_ds, "BaseStyleNo", -1);
        SetInt(m_ds, "BorderInternalWidth", 1);
        SetBool(m_ds, "BorderVisibleLeft", true);
        SetBool(m_ds, "BorderVisibleTop", true);
        SetBool(m_ds, "BorderVisibleRight", true);
        SetBool(m_ds, "BorderVisibleBottom", true);
        SetInt(m_ds, "BorderWidth", 1);
        SetInt(m_ds, "LineSpacing", 100);
    } else {
        SetInt(m_ds, "StyleType", gstText);
        SetStr(m_ds, "Charset", QStringLiteral("1"));
        SetInt(m_ds, "Color", 0);
        SetInt(m_ds, "BackColor", kColorNone);
        SetStr(m_ds, "FontName", QStringLiteral("Verdana"));
        SetInt(m_ds, "Size", 10);
    }
    m_ds.Post();
    // Sets the flag directly instead of calling NoteChanged, so a new style's ID does not enter
    // the changed list until the style is saved or deleted.
    StylesModified = true;
    LoadVStylesTree();
    return id;
}

// An unknown ID returns -1 with an empty message; a default style returns -1 with a text to show.
int TStyleGalleryModel::DeleteStyle(int styleID, QString &message)
{
    message.clear();
    if (!LocateID(styleID))
        return -1;
    if (Bool(m_ds, "DefaultStyle")) {
        message = GalleryKey("IDS_NO_DELETING_DEFAULT_STYLE", "You can delete any Style apart from the Default Style for Text and "
                                                       "Paragraphs, indicated with a red mark.");
        return -1;
    }
    // Next sibling, else previous sibling, else the first node.
    int focus = Nodes.isEmpty() ? -1 : Nodes[0].StyleID;
    // The style to focus is worked out before the deletion, while Nodes still holds the row's
    // place. With siblings 5, 7 and 9, deleting 7 gives 9 and deleting 9 gives 7. An only child
    // falls back to the first node, even if that is the other group's root.
    const int at = IndexOf(styleID);
    if (at >= 0) {
        const int parent = Nodes[at].Parent;
        int prev = -1, next = -1;
        for (int i = 0; i < Nodes.size(); ++i) {
            if (i == at || Nodes[i].Parent != parent)
                continue;
            // prev is overwritten on each match and next is set once, so both end up as the
            // nearest siblings.
            if (i < at)
                prev = i;
            else if (next < 0)
                next = i;
        }
        if (next >= 0)
            focus = Nodes[next].StyleID;
        else if (prev >= 0)
            focus = Nodes[prev].StyleID;
    }
    NoteChanged(styleID);
    // Deletes the row LocateID found. The steps in between read only Nodes, so the cursor has not
    // moved; keep it that way when adding code above.
    m_ds.Delete();
    m_ds.Requery();
    LoadVStylesTree();
    return focus;
}

} // namespace qv
