// Inserting an expandable paragraph: the selected words become the link that shows or
// hides it, followed by a paragraph between a start and an end marker.

#include "mainwindow/qv_Main.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "dialogs/qv_ExpandableParagraph.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTextCursor>

namespace qv {

namespace {
// Turns a selection inside one paragraph into a link and builds a toggled paragraph behind it. The
// handler first checks the editor and the selection, then asks for images and start state, then
// creates the Links row, and only after that touches the page. The row's number ties everything
// together: it becomes the tag of the link text and goes into both markers. The rest is caret
// work, since the markers have to land in a paragraph after the link and outside its text style.
constexpr int kPureBlue = 0xFF0000; // 0x00BBGGRR

bool AtParagraphStart(const RichViewEdit &ed) { return ed.textCursor().atBlockStart(); }

// Moves the caret and tells whether the position changed.
bool MoveTo(RichViewEdit &ed, int pos)
{
    // The position is compared before and after the move, so a request the editor can't carry out
    // gives false. The handler uses this as its test for the end of the page.
    const int before = ed.GetLinearCaretPos();
    ed.SetLinearSelection(qMax(0, pos), 0);
    return ed.GetLinearCaretPos() != before;
}
} // namespace

// Exceptions end in the log and not in a message. The checks and the dialog come before the first
// change to the page, so cancelling leaves the text as it was.
void TfrmMain::mnuExpandableParagraphClick()
{
    if (PageSaveInProgress)
        return;
    RichViewEdit *ed = ActiveEditor;
    try {
        if (!ed || RefusesReadOnlyPage(ed))
            return;
        if (!ed->SelectionExists()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_EXPANDABLE_SELECT_TEXT"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            return;
        }
        const QString selected = ed->GetSelText();
        // A link has to stay within one paragraph, so either line-break character in the selected
        // text refuses it.
        if (selected.contains(QLatin1Char('\n')) || selected.contains(QLatin1Char('\r'))) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_SELECT_ONLY_ONE_PARAGRAPH"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            return;
        }
        // ProjectsFolder is joined without a separator and so has to end in one, unlike
        // DirTemplates below, which gets its slash here.
        const QString ini = Settings.IniFile.isEmpty() ? ProjectsFolder + QStringLiteral("HelpSettings.ini") : Settings.IniFile;
        const QString section = QStringLiteral("LastUsed");
        TfrmExpandableParagraph dialog(this);
        dialog.ImagesFolder = Settings.DirTemplates + QStringLiteral("/Images");
        dialog.SetProjectProperty = [this](int n, const QString &v) { SetProjectProperty(n, v); };
        // The key names must stay identical to those written back further down, or the last used
        // images are no longer found.
        dialog.fldHiddenImage->setText(ReadIniString(ini, section, QStringLiteral("ExpandabeParagraphHidden"), QString()));
        dialog.fldVisibleImage->setText(ReadIniString(ini, section, QStringLiteral("ExpandabeParagraphVisible"), QString()));
        if (ShowModal(dialog) != mrOk)
            return;
        // The start state travels in the link row as a bookmark: "none" when the hidden button is
        // checked, empty otherwise.
        const QString bookmark = dialog.rbtHidden->isChecked() ? QStringLiteral("none") : QString();
        // Thrown to the handler's own catch, before a row or any text has been changed.
        if (!dm)
            throw Exception(QStringLiteral("No project is open."));
        // The topics dataset may stand on another row than the page in the editor.
        SyncTopicDatasetToTree();
        const QString from = dm->dsT.Active() && !dm->dsT.Eof() ? dm->dsT.FieldByName(u"ContextString").AsString() : QString();
        // Created before the page is edited because the tag and both markers need the number. Type
        // X is the one the hover text shows as an expandable paragraph.
        const int linkId = dm->GetNewLinkID(from, dialog.fldHiddenImage->text(), QStringLiteral("X"),
                                            dialog.fldVisibleImage->text(), QString(), QString(), bookmark, QString());
        if (linkId <= 0) {
            // Without its Links row the paragraph would toggle nothing: the page stays as it was.
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_EXPANDABLE_LINK_NOT_CREATED"),
                           QString(), MB_OK | MB_ICONINFORMATION, this);
            return;
        }
        // Saved after the row exists, so a cancelled dialog or a failed link keeps the earlier
        // images.
        WriteIniString(ini, section, QStringLiteral("ExpandabeParagraphHidden"), dialog.fldHiddenImage->text());
        WriteIniString(ini, section, QStringLiteral("ExpandabeParagraphVisible"), dialog.fldVisibleImage->text());

        // The link text: a new style, a copy of the one at the caret in blue, underlined, a link.
        RVStyle &st = ed->Style();
        // Style 0 stands in when the caret's style number is not in the list.
        const int caretStyle = st.TextStyles.IsValid(ed->CurTextStyleNo()) ? ed->CurTextStyleNo() : 0;
        // A copy, because other text may share the caret's style and would turn blue with it.
        // Adding underline with an or keeps the other font flags, such as bold.
        RVTextStyle link = st.TextStyles[caretStyle];
        link.Color = kPureBlue;
        link.HoverColor = kPureBlue;
        link.Style |= fsUnderline;
        link.Jump = true;
        link.Standard = false;
        const int linkStyle = st.TextStyles.Add(link);
        // The style and the tag must be set while the words are still selected, so both come
        // before the caret moves.
        ed->ApplyTextStyle(linkStyle);
        LogMessage(QStringLiteral("Setting Tag"));
        // The row number as text, for instance "42" for row 42. ReadLink turns it back into a
        // number when the link is followed.
        ed->SetCurrentTag(QString::number(linkId));

        // Leave the link text.
        const int p = ed->GetLinearCaretPos();
        // Steps past the link. If the link ends its paragraph at 12 and 13 already starts the next
        // one, the caret goes back to 12.
        if (!MoveTo(*ed, p + 1) || AtParagraphStart(*ed))
            MoveTo(*ed, p);
        // Moving away and back with a zero length clears a selection that is still there;
        // otherwise the insertions below could replace the link words.
        if (ed->SelectionExists()) {
            LogMessage(QStringLiteral("GetSelText should be blank - so unhighlighting"));
            MoveTo(*ed, p - 1);
            MoveTo(*ed, p);
        }
        // Walks on until the current style is no link. The break is needed when the link is the
        // last thing on the page: the caret can't advance and the loop would not end.
        while (st.TextStyles.IsValid(ed->CurTextStyleNo()) && st.TextStyles[ed->CurTextStyleNo()].Jump)
            if (!MoveTo(*ed, ed->GetLinearCaretPos() + 1))
                break;
        const bool atEnd = ed->textCursor().atEnd();
        if (AtParagraphStart(*ed) || atEnd) {
            const int q = ed->GetLinearCaretPos();
            // Probes for a further position. If there is none, a space in style 0 ends the link
            // text. Otherwise the caret goes from the probe to q - 1, the end of the paragraph
            // before: with q at 13 it ends at 12.
            if (!MoveTo(*ed, q + 1)) {
                LogMessage(QStringLiteral("End Of Page"));
                ed->SetCurTextStyleNo(0);
                ed->InsertText(QStringLiteral(" "));
            } else {
                MoveTo(*ed, q - 1);
                ed->SetCurTextStyleNo(0);
                LogMessage(QStringLiteral("We are NOT at the End Of Page, but we are at the end of a line"));
            }
        }
        // Text after the caret moves down with this break, and so ends up behind the end marker.
        ed->InsertParagraphBreak();

        ed->InsertControl(QStringLiteral("ExpandablePara"),
                          MakeExpandableParaMarker(linkId, true,
                                                   LoadStrWDef(QStringLiteral("IDS_BEGIN_EXPANDABLE_PARAGRAPH"),
                                                               QStringLiteral("BEGIN ExpandableParagraph")),
                                                   LoadStrWDef(QStringLiteral("IDS_BEGIN"), QStringLiteral("BEGIN"))),
                          rvvaBaseline);
        ed->InsertText(QStringLiteral("Hidden Paragraph text goes here"));
        // Carries the same number as the start marker, with false for the end. The pointer is
        // moved into the editor below and must not be used after that.
        auto endMarker = MakeExpandableParaMarker(
            linkId, false,
            LoadStrWDef(QStringLiteral("IDS_END_EXPANDABLE_PARAGRAPH"), QStringLiteral("END ExpandableParagraph")),
            LoadStrWDef(QStringLiteral("IDS_END"), QStringLiteral("END")));
        ed->SetCurTextStyleNo(0);
        ed->InsertParagraphBreak();
        ed->InsertControl(QStringLiteral("ExpandablePara"), std::move(endMarker), rvvaBaseline);

        // Page and project are both flagged, and only once the whole insertion has run without an
        // exception.
        Props.SetPageProjectProperty(gp::HasExpandableParagraphs, QStringLiteral("Yes"));
        SetProjectProperty(pp::UsesExpandableParagraphs, QStringLiteral("Yes"));
        rvScrollChange();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuExpandableParagraphClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
