// The translation pages as the window sees them: it makes them when first needed, and answers what
// they ask of it (data, status pictures, shared style sheets, its own controls of the
// right-to-left switch, the conversion image of the pictures).

#include "mainwindow/qv_Main.h"

#include "data/qv_dm.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "translation/qv_TrPageKit.h"
#include "translation/qv_TrPages.h"
#include "platform/images/Resample.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QTabWidget>

namespace qv {

namespace {

// Lets the translation pages work on the main window through the TTrPageHost interface: the host
// passes their calls on to the window it refers to. CreateTrPages makes the shared style sheets
// and the host at once, but leaves the making of the pages to a callback that the registry runs on
// first use. The host holds nothing except its reference to the window, so flags, icons, sheets
// and the Image1 buffer are the window's own, and the window has to outlive the host.
class TMainTrPageHost : public TTrPageHost {
public:
    explicit TMainTrPageHost(TfrmMain &f) : m(f) {}
    Tdm *DataModule() override { return m.DataModule.get(); }
    TDataHost &Data() override { return m; }
    // Hands out a reference, so an assignment by the caller changes the window's own flag.
    bool &TrRightToLeft() override { return m.BO_TR_RIGHT_TO_LEFT; }
    void UpdateTrStatusIcons() override { m.UpdateTrStatusIcons(); }
    void SetTrTabIcon(const QString &tab, int status) override
    {
        for (QWidget *page : {m.tsTrGeneral, m.tsTrDoc, m.tsTrWebsite})
            if (page && page->objectName() == tab)
                m.pcTranslations->setTabIcon(m.pcTranslations->indexOf(page), m.imgTr.value(status));
    }
    void SetTrSectionIcon(const QString &button, int status) override { m.SetTrSectionIcon(button, status); }
    int TrSectionIcon(const QString &button) override { return m.TrSectionIcon(button); }
    QIcon TrStatusImage(int status) override { return m.imgTr.value(status); }
    QIcon TrStatusButtonImage(int status, bool pressed) override
    {
        // A pressed picture sits five places after the raised one of the same status, so status 2
        // pressed needs index 7 and the list at least eight entries. With fewer, the plain status
        // picture serves both states.
        if (m.imgTrUp.size() > 7)
            return m.imgTrUp.value(pressed ? status + 5 : status);
        return m.imgTr.value(status);
    }
    // The pointer shares ownership of the window's one sheet, so a style changed through it
    // changes for its other holders too. An unknown name gives an empty pointer.
    std::shared_ptr<RVStyle> SharedStyle(const QString &name) override
    {
        if (name == u"rvsHeader")
            return m.rvsHeader;
        if (name == u"rvsFooter")
            return m.rvsFooter;
        if (name == u"RvSUnicode")
            return m.RvSUnicode;
        return {};
    }
    void EnableEditCommands() override
    {
        for (const char *n : {"btnRvFind", "btnReplace", "btnRvCopy", "btnRvPaste"})
            if (auto *b = qobject_cast<QWidget *>(m.Control(QLatin1String(n))))
                b->setEnabled(true);
        for (const char *n : {"mnuEditFind", "mnuEditReplace", "mnuEditCopy", "mnuEditPaste"})
            if (QAction *a = m.Action(QLatin1String(n)))
                a->setEnabled(true);
    }
    void SetWindowRightToLeft(bool rightToLeft) override
    {
        SetTrTabOrderRightToLeft(m.pcTranslations, rightToLeft);
        SetTrEditorRightToLeft(m.rvTrNonscroll, rightToLeft);
        SetTrEditorRightToLeft(m.rvTrScroll, rightToLeft);
    }
    TTrPageRegistry &TrPages() override { return m.TrPages(); }
    void LoadAndAssignImage(const QString &file, RVControl &image, RichViewEdit *editor) override
    {
        m.LoadAndAssignImage(file, &image, QStringLiteral("  Loading Image: "), editor);
    }
    QImage ResampleThroughImage1(const QString &file, QSize size, RichViewEdit *editor) override
    {
        // Transparent parts of a picture take the editor's background.
        if (editor) {
            // The layout colour of the editor wins, then the colour of its style; if both are
            // marker values, white is used. Without an editor, the background colour set earlier
            // stays in force.
            const int c = editor->Layout.Color != kColorDefault && editor->Layout.Color != kColorNone ? editor->Layout.Color
                                                                                                      : editor->Style().Color;
            m.pnlImageBackColor = c == kColorDefault || c == kColorNone ? 0xFFFFFF : c;
        }
        m.Image1Transparent = false;
        // Emptied first, so that the null check after loading cannot take an older picture for the
        // new one.
        m.Image1 = QImage();
        try {
            m.LoadFileIntoImage1(file);
        } catch (...) {
            m.Image1 = QImage();
            throw;
        }
        if (m.Image1.isNull())
            throw Exception(QStringLiteral("The picture could not be loaded"));
        images::MitchellResampleInPlace(m.Image1, size.width(), size.height());
        // QImage shares its pixels by reference count, so emptying the member next leaves this
        // copy intact and frees the buffer for the next picture.
        QImage picture = m.Image1;
        m.Image1 = QImage();
        return picture;
    }
    void DressLikeTemplateImage(RVControl &image) override
    {
        // Without a template the image keeps the cursors it has.
        if (!m.hsTemplate)
            return;
        image.SetProperty(QStringLiteral("Cursor"), m.hsTemplate->Property(QStringLiteral("Cursor")));
        image.SetProperty(QStringLiteral("HotSpotCursor"), m.hsTemplate->Property(QStringLiteral("HotSpotCursor")));
    }
    QImage InvalidPicture() override { return MissingImagePlaceholder(); }

private:
    TfrmMain &m;
};

std::shared_ptr<RVStyle> UnicodeSheet()
{
    auto sheet = std::make_shared<RVStyle>();
    // Style 0 must exist before its Unicode flag can be set, so an empty sheet first gets one
    // default style.
    if (sheet->TextStyles.Count() == 0)
        sheet->TextStyles.Add(RVTextStyle());
    sheet->TextStyles[0].Unicode = true;
    return sheet;
}

} // namespace

void TfrmMain::CreateTrPages()
{
    rvsHeader = UnicodeSheet();
    rvsFooter = UnicodeSheet();
    RvSUnicode = UnicodeSheet();
    // Must exist before the callback below runs, because the callback dereferences it; it also has
    // to live as long as the pages that use it.
    m_trPageHost = std::make_unique<TMainTrPageHost>(*this);
    // An unattended compile never reaches the pages; the first thing that does makes them,
    // the list pages first (they register first, as when they were made with the window).
    TrPages().MakeOnFirstUse([this](TTrPageRegistry &pages) {
        CreateTrListPages();
        WireTrListPagesImport();
        WireTrListPagesExport();
        WireTrStringsTranslation();
        CreateTranslationPages(*m_trPageHost, pages);
    });
}

} // namespace qv
