/*
 * Connects the program's own behaviour to the rich-text platform through class registration and
 * global hooks, installed once per process. After that the platform calls back into this code:
 * when a control is loaded, when RTF or HTML is written, when pages are printed and when a
 * formatting change fails. The remaining functions do the work behind those hooks or follow up a
 * resize.
 */
#include "editor/qv_EditorAdaptations.h"

#include "editor/Condition.h"
#include "editor/ExpandablePara.h"
#include "editor/ForceHyperText.h"
#include "editor/qv_EditorSwitches.h"
#include "editor/zelButton.h"
#include "editor/zelButtonPanel.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVClipboardReader.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "common/qv_Log.h"
#include "platform/system/Exception.h"

namespace qv {

QString FormattingFailedMessage()
{
    return QStringLiteral("The formatting change failed. This can happen if the Style you have applied is not unique. "
                          "Please restart Quorvane then go to the Style Gallery and ensure all Styles are unique.");
}

// Text with no kept character gives an empty result. The range 65 to 122 also covers the signs
// between "Z" and "a", such as the underscore, while a space ends the run: "#Top_1 x" gives
// "Top_1".
QString OldButtonValue(const QString &stored)
{
    auto keep = [](QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.unicode() >= 65 && c.unicode() <= 122); };
    int i = 0;
    while (i < stored.size() && !keep(stored[i]))
        ++i;
    int end = i;
    while (end < stored.size() && keep(stored[end]))
        ++end;
    return stored.mid(i, end - i);
}

std::unique_ptr<RVControl> LoadOldAnchorButton(const QString &className, const QByteArray &body)
{
    // The old class name may stand in the body rather than in the class name passed in, so both
    // are tested. Returning nullptr hands the control back to the normal loading.
    if (className != QLatin1String("TElGraphicButton") && !body.contains("TElGraphicButton"))
        return nullptr;
    try {
        // The stored values of the old button, read as any control's properties.
        RVControl old(className);
        // Throws on a body that is not in property form; the catch below turns that into nullptr.
        old.LoadBody(body);
        const QString hint = OldButtonValue(old.StringProp(QStringLiteral("Hint")));
        const QString caption = OldButtonValue(old.StringProp(QStringLiteral("Caption")));
        std::unique_ptr<RVControl> button = RVControlRegistry::Instance().Create(QStringLiteral("TRzToolButton"));
        if (!button)
            return nullptr;
        button->SetProperty(QStringLiteral("ImageIndex"), qlonglong(143));
        button->SetProperty(QStringLiteral("Caption"), caption);
        button->SetProperty(QStringLiteral("Hint"), hint.isEmpty() ? caption : hint);
        button->SetProperty(QStringLiteral("Height"), qlonglong(25));
        button->SetProperty(QStringLiteral("Width"), qlonglong(25));
        button->SetProperty(QStringLiteral("Flat"), false);
        button->SetProperty(QStringLiteral("Transparent"), false);
        button->SetProperty(QStringLiteral("ShowHint"), true);
        button->SetProperty(QStringLiteral("Cursor"), qlonglong(-2)); // the arrow
        return button;
    } catch (const std::exception &) {
        return nullptr; // the normal path reads it
    }
}

void AfterControlResized(RVEditorBase &editor, int /*itemNo*/, RVControl *control,
                         const std::function<void()> &markModified,
                         const std::function<void(RVControl *image, RVEditorBase &target)> &endDock)
{
    // Runs outside the try block, so the page is marked even for a null control or one that is not
    // a hot image, and an error raised by the callback itself reaches the caller.
    if (markModified)
        markModified();
    try {
        if (!control || control->ClassName() != QLatin1String("TqvHotImage"))
            return;
        control->SetProperty(QStringLiteral("HelpContext"), qlonglong(1));
        if (endDock)
            endDock(control, editor);
    } catch (const std::exception &e) {
        // the resize and the modified mark stand
        LogErrorLine(QStringLiteral("AfterControlResized"), What(e));
    }
}

void InstallEditorAdaptations()
{
    static bool installed = false;
    if (installed)
        return;
    // Set before the registrations, so a call made while they run returns at once.
    installed = true;
    RVControlRegistry &reg = RVControlRegistry::Instance();
    // From here on, controls created by these class names are the program's own types, whose
    // constructors build the child parts.
    reg.RegisterClass(QStringLiteral("TCondition"), [] { return std::make_unique<TCondition>(); });
    reg.RegisterClass(QStringLiteral("TExpandablePara"), [] { return std::make_unique<TExpandablePara>(); });
    reg.RegisterClass(QStringLiteral("TzelButtonPanel"), [] { return std::make_unique<TzelButtonPanel>(); });
    reg.RegisterClass(QStringLiteral("TzelButton"), [] { return std::make_unique<TzelButton>(); });
    TRVTextItemInfoEx::Install();
    // The option type picks the matching overload. The switches are read each time the hook runs,
    // not now, so a change made later still takes effect.
    RVRtfWriter::SetOptionsHook([](RVRtfSaveOptions &o) { ApplyOutputSwitches(o); });
    RVHtmlWriter::SetOptionsHook([](RVHtmlSaveOptions &o) { ApplyOutputSwitches(o); });
    RVPrint::SetHeaderFooterRule(&HeaderFooterOnPage);
    // Text from word processors and browsers pastes formatted.
    RVClipboardReader::Install();
    RichViewEdit::SetDefaultLoadControl(&LoadOldAnchorButton);
    // Both arguments of the hook are ignored; the user sees the same fixed text for every failure.
    RichViewEdit::SetFailureHook([](const QString &, const QString &) {
        MessageBox(FormattingFailedMessage(), QString(), MB_OK);
    });
}

} // namespace qv
