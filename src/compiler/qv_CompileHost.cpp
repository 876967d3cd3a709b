#include "compiler/qv_CompileHost.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "pages/qv_PageTrees.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/tree/TreeRowsBuilder.h"
#include "settings/qv_CompilerOptions.h"
#include "settings/qv_FlyoverPopups.h"
#include "settings/qv_MainProps_Refresh.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv {

TCompileHost::~TCompileHost() = default;

std::vector<TCompileHost::ContentsNode> TCompileHost::ContentsTreeOrder()
{
    // A dataset of its own: the shared work datasets may be in use by the compile.
    DataSet d(&m_dm.db);
    d.SetCommandText(ContentsTreeShape().Sql);
    d.Open();
    std::vector<TreeRow> rows;
    std::vector<bool> revised;
    for (d.First(); !d.Eof(); d.Next()) {
        TreeRow row;
        row.Key = d.FieldByName(u"ID").AsInt64();
        Field &parent = d.FieldByName(u"ParentID");
        row.ParentKey = parent.IsNull() ? 0 : parent.AsInt64();
        rows.push_back(row);
        revised.push_back(d.FieldByName(u"Revised").AsBoolean());
    }
    d.Close();
    std::vector<ContentsNode> out;
    for (const TreeOrderEntry &e : TreeRowsBuilder::Order(rows))
        out.push_back({int(rows[e.Row].Key), revised[e.Row], e.Level});
    return out;
}

void TCompileHost::SortIndexTree(bool) { LogMessage(QStringLiteral("SortIndexTree: no index tree to sort")); }

void TCompileHost::RefreshAllPages() { RefreshAllPagesConditionMarks(m_dm); }

bool TCompileHost::RunMenuCommand(const QString &command)
{
    // The compiler options open without a main window too; a host that has one runs its
    // own commands, which save and refresh after OK.
    if (command == QLatin1String("mnuProjectCompilerOptionsClick")) {
        ShowWinHelpCompilerOptions(m_dm.Host(), m_dm);
        return true;
    }
    if (command == QLatin1String("mnuHtmlHelpCompilerOptionsClick")) {
        ShowHtmlHelpCompilerOptions(m_dm.Host(), m_dm);
        return true;
    }
    // The flyover theme manager of the project settings.
    if (command == QLatin1String("TfrmFlyoverPopups")) {
        ShowFlyoverPopups(m_dm.Host());
        return true;
    }
    LogMessage(QStringLiteral("No main window command for the compile dialog: ") + command);
    return false;
}

std::shared_ptr<TPDFDocument> TCompileHost::PdfDocument()
{
    if (!m_pdf)
        RecreatePdfDocument();
    return m_pdf;
}

void TCompileHost::RecreatePdfDocument()
{
    // A document an earlier run left open is not finished.
    if (m_pdf && m_pdf->Printing())
        m_pdf->Abort();
    auto pdf = std::make_shared<TPDFDocument>();
    pdf->Name = QStringLiteral("PDF");
    pdf->AutoCreateURL = true;
    pdf->AutoLaunch = true;
    pdf->Compression = ctFlate;
    pdf->JPEGQuality = 80;
    pdf->PageLayout = plSinglePage;
    pdf->PageMode = pmUseThumbs;
    pdf->Resolution = 72;
    pdf->UseScreenDC = true;
    m_pdf = std::move(pdf);
}

void TCompileHost::GetPDFPageWidth(int pageSize, int orientation)
{
    try {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        QPageSize size(QPageSize::A4);
        PageSizeForPaperCode(PaperCodeForPageSizeIndex(pageSize), size);
        QSizeF inches = size.size(QPageSize::Inch);
        if (orientation == 1)
            inches.transpose();
        int left = 0, right = 0, top = 0, bottom = 0;
        if (m_dm.dsDoc.Active() && !m_dm.dsDoc.IsEmpty()) {
            left = m_dm.dsDoc.FieldByName(u"LeftM").AsInteger();
            right = m_dm.dsDoc.FieldByName(u"RightM").AsInteger();
            top = m_dm.dsDoc.FieldByName(u"TopM").AsInteger();
            bottom = m_dm.dsDoc.FieldByName(u"BottomM").AsInteger();
        }
        I_PDF_PAGE_WIDTH = int(inches.width() * dpi) - left - right;
        I_PDF_PAGE_HEIGHT = int(inches.height() * dpi) - top - bottom;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("GetPDFPageWidth exception: ") + QString::fromUtf8(e.what()));
    }
}

void TCompileHost::BringToFront() {}

void TCompileHost::PrintPreview(RVPrint &, RVDocument &)
{
    LogMessage(QStringLiteral("Print preview asked for without a main window"));
}

void TCompileHost::ShowHelpContext(int helpContext)
{
    LogMessage(QStringLiteral("Help context %1 asked for without a help viewer").arg(helpContext));
}

} // namespace qv
