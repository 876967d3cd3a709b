/*
 * Builds the long-lived editors and style sheets of the printed document, and the per-compile
 * state that refers to them. DocumentsOf finds or creates the set under the dialog, and
 * DocCompileState binds references into it, so consecutive compiles of one dialog work on the same
 * documents. The remaining methods are tolerant readers over the dialog, the project properties
 * and the Documentation rows: absent or unparsable values become a fallback instead of an error.
 * The exception is kxIni, which throws when there are no settings.
 */
#include "outputs/qv_DocCompileState.h"

#include "common/KxIni.h"
#include "common/qv_generic.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_dm.h"
#include "data/qv_DataHost.h"
#include "platform/database/DataSet.h"
#include "platform/system/Exception.h"

namespace qv {

namespace {

// The sheet the page editors' documents start from, with its styles standard.
std::shared_ptr<RVStyle> DesignSheet(bool rtfCodes)
{
    auto sheet = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    if (rtfCodes) {
        RVTextStyle codes;
        codes.StyleName = QStringLiteral("RTFCodes");
        codes.Options = rvteoRTFCode;
        sheet->TextStyles.Add(codes);
    }
    // Marking comes after RTFCodes is added, so that style also counts as standard and survives
    // the style clean-up.
    for (RVTextStyle &t : sheet->TextStyles)
        t.Standard = true;
    for (RVParaStyle &p : sheet->ParaStyles)
        p.Standard = true;
    for (RVListStyle &l : sheet->ListStyles)
        l.Standard = true;
    return sheet;
}

} // namespace

// The sheets are declared before the documents in the class, so they exist when the documents
// receive them. RvScroll gets its own copy of the RvSScroll sheet, so styles added to one of the
// two do not appear in the other.
DocCompileDocuments::DocCompileDocuments(QObject *parent)
    : QObject(parent), rvsAll(DesignSheet(true)), RvSScroll(DesignSheet(false)), RvSNonScroll(DesignSheet(false)),
      rvsTOC(DesignSheet(false)), rvsIndex(DesignSheet(false)), rvsHeader(DesignSheet(false)), rvsFooter(DesignSheet(false)),
      rvAll(rvsAll), rvDOC(RvSScroll), RvNonscroll(RvSNonScroll), RvScroll(std::make_shared<RVStyle>(*RvSScroll)),
      rvTOC(rvsTOC), rvIndex(rvsIndex), rvHeader(rvsHeader), rvFooter(rvsFooter),
      RVPrint(std::make_unique<qv::RVPrint>()), RVPrint2(std::make_unique<qv::RVPrint>())
{
    // DocumentsOf searches by this name; if the two differ, each call makes a new set.
    setObjectName(QStringLiteral("DocCompileDocuments"));
}

DocCompileDocuments::~DocCompileDocuments() = default;

DocCompileDocuments &DocumentsOf(TfrmCompile &dialog)
{
    if (auto *docs = dialog.findChild<DocCompileDocuments *>(QStringLiteral("DocCompileDocuments"), Qt::FindDirectChildrenOnly))
        return *docs;
    // The dialog becomes the parent and deletes the set with itself.
    return *new DocCompileDocuments(&dialog);
}

// Options is a copy taken here, so later changes in the dialog do not reach a running compile. The
// print components are bound by dereferencing their pointers, so replacing those in Docs would
// leave these references dangling.
DocCompileState::DocCompileState(TfrmCompile &dialog, TDocOutput output)
    : Dialog(dialog), Options(dialog.DocumentOptions()), dm(dialog.DataModule()), Host(dialog.Host()), Docs(DocumentsOf(dialog)), Output(output),
      rvAll(Docs.rvAll), rvDOC(Docs.rvDOC), RvNonscroll(Docs.RvNonscroll), RvScroll(Docs.RvScroll), rvTOC(Docs.rvTOC),
      rvIndex(Docs.rvIndex), rvHeader(Docs.rvHeader), rvFooter(Docs.rvFooter), RVPrint(*Docs.RVPrint),
      RVPrint2(*Docs.RVPrint2)
{
}

DocCompileState::~DocCompileState() = default;

bool DocCompileState::CompileCancelled() const { return Dialog.CancelRequested; }
QString DocCompileState::CommandLineIniFile() const { return Dialog.CommandLineIniFile; }
QString DocCompileState::UnattendedTarget() const { return Dialog.CommandLineTarget; }
QString DocCompileState::Property(int n) const { return dm.Host().GetProjectProperty(n); }

QString DocCompileState::Text(const QString &key)
{
    auto it = UITexts.constFind(key);
    if (it == UITexts.constEnd())
        it = UITexts.insert(key, LoadStrW(key));
    return *it;
}

QString DocCompileState::Text(const QString &key, const QString &fallback)
{
    // The prefix keeps these answers apart from those of the overload without a default. The
    // fallback is not part of the slot: the first one used for a key stays for the whole compile.
    const QString slot = QLatin1Char('\x1f') + key;
    auto it = UITexts.constFind(slot);
    if (it == UITexts.constEnd())
        it = UITexts.insert(slot, LoadStrWDef(key, fallback));
    return *it;
}

int DocCompileState::PropertyInt(int n, int fallback) const
{
    bool ok = false;
    const int v = Property(n).trimmed().toInt(&ok);
    // The whole trimmed text must be a number: " 12 " gives 12, while "12pt" or an empty property
    // gives the fallback.
    return ok ? v : fallback;
}

QString DocCompileState::SettingsFile() const { return dm.Host().kxIni ? dm.Host().kxIni->IniFile : QString(); }

TIniSettings &DocCompileState::kxIni() const
{
    if (!dm.Host().kxIni)
        throw Exception(QStringLiteral("No program settings"));
    return *dm.Host().kxIni;
}

namespace {

Field *DocField(Tdm &dm, bool translation, QStringView field, bool translated)
{
    auto pick = [&](DataSet &d) -> Field * {
        if (!d.Active() || d.IsEmpty())
            return nullptr;
        return d.FindField(field);
    };
    // The choice is made by field, not by value: a translated field that exists but is null is
    // still returned, so DocInt then gives its fallback and not the Documentation row's number.
    if (translated && translation)
        if (Field *f = pick(dm.dsTrDoc))
            return f;
    return pick(dm.dsDoc);
}

} // namespace

bool DocCompileState::DocBool(QStringView field, bool translated) const
{
    Field *f = DocField(dm, boTranslation, field, translated);
    return f && !f->IsNull() && f->AsBoolean();
}

int DocCompileState::DocInt(QStringView field, int fallback, bool translated) const
{
    Field *f = DocField(dm, boTranslation, field, translated);
    if (!f || f->IsNull())
        return fallback;
    bool ok = false;
    const int v = f->AsString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

QString DocCompileState::DocString(QStringView field, bool translated) const
{
    Field *f = DocField(dm, boTranslation, field, translated);
    return f ? f->AsString() : QString();
}

int DocCompileState::DocColor(QStringView field, int fallback, bool translated) const
{
    const QString text = DocString(field, translated).trimmed();
    // "#FF0000" goes through HtmlToColor, "255" is read as the number 255, and other text such as
    // "red" ends as the fallback.
    if (text.startsWith(QLatin1Char('#')))
        return int(HtmlToColor(text));
    return DocInt(field, fallback, translated);
}

QByteArray DocCompileState::DocBytes(QStringView field, bool translated) const
{
    Field *f = DocField(dm, boTranslation, field, translated);
    return f && !f->IsNull() ? f->AsBytes() : QByteArray();
}

QString DocCompileState::PageProperty(int n) const
{
    // Covers calls outside the page loop, where there is no node, and nodes with shorter property
    // lists.
    if (!PageNode || n < 0 || n >= PageNode->Properties.size())
        return QString();
    return PageNode->Properties.at(n);
}

int DocCompileState::PdfPageWidth() const { return Host.I_PDF_PAGE_WIDTH; }
int DocCompileState::PdfPageHeight() const { return Host.I_PDF_PAGE_HEIGHT; }

} // namespace qv
