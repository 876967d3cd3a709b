#include "compiler/qv_CompileOptions.h"

namespace qv {

namespace {
QString StoredYesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }
QString StoredYN(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }
} // namespace

TPocketPCOptions TPocketPCOptions::Read(const TReadProperty &property)
{
    auto notNo = [&](int n) { return property(n) != QLatin1String("No"); };
    TPocketPCOptions o;
    const QString file = property(18);
    o.FileName = file.size() <= 1 ? property(7) + QStringLiteral(".htm") : file;
    o.Version20 = property(99) == QLatin1String("2.0");
    o.AutoCreateContents = notNo(100);
    o.ContentsTopic = property(101);
    o.Index = notNo(102);
    o.Keywords = notNo(103);
    o.LinkFile = notNo(104);
    o.Display = notNo(110);
    o.SaveAsUtf8 = notNo(219);
    o.ImagesFolder = property(126);
    o.LinkToContents = property(127) == QLatin1String("Yes");
    o.LinkToIndex = property(128) == QLatin1String("Yes");
    return o;
}

void TPocketPCOptions::Store(const TWriteProperty &setProperty) const
{
    setProperty(18, FileName);
    setProperty(99, Version20 ? QStringLiteral("2.0") : QStringLiteral("2002"));
    setProperty(100, StoredYesNo(AutoCreateContents));
    setProperty(101, ContentsTopic);
    setProperty(102, StoredYesNo(Index));
    setProperty(103, StoredYesNo(Keywords));
    setProperty(104, StoredYesNo(LinkFile));
    setProperty(110, StoredYesNo(Display));
    setProperty(219, StoredYesNo(SaveAsUtf8));
    setProperty(126, ImagesFolder);
    setProperty(127, StoredYesNo(LinkToContents));
    setProperty(128, StoredYesNo(LinkToIndex));
}

THtmlOptions THtmlOptions::Read(THtmlTab tab, const TOptionSources &from)
{
    const auto &p = from.Property;
    auto is = [&](int n, const char *v) { return p(n) == QLatin1String(v); };
    auto isNot = [&](int n, const char *v) { return p(n) != QLatin1String(v); };
    const bool web = tab == THtmlTab::Website, wx = tab == THtmlTab::WxWidgets;
    THtmlOptions o;
    o.FileName = web ? QString() : p(7) + (wx ? QStringLiteral(".htb") : QStringLiteral(".chm"));
    o.Title = tab == THtmlTab::HtmlHelp ? p(8) : QString();
    // The pages' heading region (their titles) is left out only when the author said so:
    // pages are written to be read under their titles, and a project that never stored the
    // switch would otherwise show none.
    o.IncludeNonscroll = isNot(wx ? 186 : 51, "N");
    o.BrowseButtons = wx ? isNot(187, "N") : is(52, "Y");
    o.Ansi = web ? from.Preference(QStringLiteral("CompileWebsiteConvertToAnsi"), 0) != 0
                 : from.Preference(QStringLiteral("CompileConvertToAnsi"), 1) != 0;
    o.IntCharset = !web && is(6, "Y");
    o.SortIndex = wx ? isNot(188, "No") : !web && is(45, "Yes");
    o.QuickCompile = !wx && is(46, "Yes");
    o.BmpsToJpegs = !web && isNot(175, "N");
    o.AutoLink = web ? is(162, "Y") : is(161, "Y");
    if (!web) {
        o.CopyTo = wx ? is(190, "Y") : is(37, "Yes");
        o.CopyFolder = p(wx ? 185 : 36);
    }
    if (tab == THtmlTab::HtmlHelp) {
        o.DisplayAfterCompile = from.ProjectSetting(QStringLiteral("Compile_CHM"), QStringLiteral("DisplayCHMFileAfterCompile"),
                                                    QStringLiteral("True")) == QLatin1String("True");
        o.DisplayUsingCopy = o.DisplayAfterCompile &&
                             from.ProjectSetting(QStringLiteral("Compile_CHM"), QStringLiteral("DisplayCHMFileAfterCompileUsingCopyFolder"),
                                                 QStringLiteral("False")) != QLatin1String("False");
    } else {
        o.DisplayAfterCompile = false;
    }
    o.ContentsAsUnicode = wx && is(220, "Yes");
    if (web) {
        o.HomePage = p(49);
        o.Buttons = from.Web.value_or(TWebRow{});
        o.FullTextSearch = is(19, "Yes");
        o.EnableSsl = is(202, "Y");
        o.AppleMac = is(198, "Y");
    }
    o.Flyovers = web && isNot(205, "N");
    return o;
}

void THtmlOptions::Store(THtmlTab tab, const TWriteProperty &setProperty) const
{
    switch (tab) {
    case THtmlTab::HtmlHelp:
        setProperty(51, StoredYN(IncludeNonscroll));
        setProperty(52, StoredYN(BrowseButtons));
        setProperty(8, Title);
        setProperty(45, StoredYesNo(SortIndex));
        setProperty(46, StoredYesNo(QuickCompile));
        setProperty(175, StoredYN(BmpsToJpegs));
        setProperty(161, StoredYN(AutoLink));
        break;
    case THtmlTab::Website:
        setProperty(198, StoredYN(AppleMac));
        setProperty(202, StoredYN(EnableSsl));
        setProperty(51, StoredYN(IncludeNonscroll));
        setProperty(52, StoredYN(BrowseButtons));
        setProperty(46, StoredYesNo(QuickCompile));
        setProperty(49, HomePage);
        setProperty(19, StoredYesNo(FullTextSearch));
        setProperty(162, StoredYN(AutoLink));
        setProperty(205, StoredYN(Flyovers));
        break;
    case THtmlTab::WxWidgets:
        setProperty(186, StoredYN(IncludeNonscroll));
        setProperty(187, StoredYN(BrowseButtons));
        setProperty(188, StoredYesNo(SortIndex));
        setProperty(189, StoredYesNo(QuickCompile));
        setProperty(220, StoredYesNo(ContentsAsUnicode));
        setProperty(175, StoredYN(BmpsToJpegs));
        setProperty(161, StoredYN(AutoLink));
        break;
    }
}

TDocumentOptions TDocumentOptions::Read(const TOptionSources &from)
{
    const auto &p = from.Property;
    auto is = [&](int n, const char *v) { return p(n) == QLatin1String(v); };
    auto isNot = [&](int n, const char *v) { return p(n) != QLatin1String(v); };
    auto orName = [&](int n) { return p(n).size() <= 1 ? p(7) : p(n); };
    TDocumentOptions o;
    o.Printable = is(48, "Print");
    o.Rtf = is(48, "RTF");
    o.PdfKind = is(48, "PDF");
    o.DocFileName = orName(47);
    o.SaveStyleNames = is(153, "Y");
    o.PrintEditableHeadingsRtf = is(172, "Y");
    o.ExternalImages = isNot(9, "N");
    o.ConvertPngToJpg = isNot(16, "N");
    o.RtfBmpsToJpegs = isNot(174, "N");
    o.FirstTopicAfterHeadingNewPage = is(17, "Y");
    o.HeadingsStartNewPage = is(41, "Yes");
    o.TopicsStartNewPage = is(42, "Yes");
    o.DocOptimize = isNot(170, "N");
    o.Row = from.Document.value_or(TDocumentRow{});
    if (o.Row.PdfTitle.isEmpty())
        o.Row.PdfTitle = p(8);
    o.PdfFileName = orName(33);
    o.PdfDisplay = isNot(34, "N");
    o.PdfOptimize = isNot(154, "N");
    o.PdfLinks = isNot(171, "N");
    o.PrintEditableHeadingsPdf = is(173, "Y");
    return o;
}

void TDocumentOptions::StoreDocument(const TWriteProperty &setProperty) const
{
    setProperty(48, Rtf ? QStringLiteral("RTF") : QStringLiteral("Print"));
    setProperty(47, DocFileName);
    setProperty(16, StoredYN(ConvertPngToJpg));
    setProperty(153, StoredYN(SaveStyleNames));
    setProperty(174, StoredYN(RtfBmpsToJpegs));
    setProperty(172, StoredYN(PrintEditableHeadingsRtf));
    setProperty(9, StoredYN(ExternalImages));
    setProperty(17, StoredYN(FirstTopicAfterHeadingNewPage));
    setProperty(41, StoredYesNo(HeadingsStartNewPage));
    setProperty(170, StoredYN(DocOptimize));
}

void TDocumentOptions::StorePdf(const TWriteProperty &setProperty) const
{
    setProperty(33, PdfFileName);
    setProperty(34, StoredYN(PdfDisplay));
    setProperty(154, StoredYN(PdfOptimize));
    setProperty(171, StoredYN(PdfLinks));
    setProperty(16, StoredYN(ConvertPngToJpg));
    setProperty(153, StoredYN(SaveStyleNames));
    setProperty(173, StoredYN(PrintEditableHeadingsPdf));
    setProperty(9, StoredYN(ExternalImages));
}

namespace {
template <typename T, typename... Members>
T TakeChangedMembers(const T &shown, const T &before, const T &after, Members... members)
{
    T o = shown;
    ((o.*members = before.*members == after.*members ? shown.*members : after.*members), ...);
    return o;
}
} // namespace

THtmlOptions THtmlOptions::TakeChanged(const THtmlOptions &shown, const THtmlOptions &before, const THtmlOptions &after)
{
    using O = THtmlOptions;
    THtmlOptions o = TakeChangedMembers(shown, before, after, &O::FileName, &O::Title, &O::HomePage, &O::CopyFolder);
    o = TakeChangedMembers(o, before, after, &O::IncludeNonscroll, &O::BrowseButtons, &O::Ansi, &O::IntCharset, &O::SortIndex,
                           &O::QuickCompile, &O::BmpsToJpegs, &O::AutoLink, &O::CopyTo, &O::DisplayAfterCompile,
                           &O::DisplayUsingCopy, &O::ContentsAsUnicode, &O::FullTextSearch, &O::Flyovers, &O::EnableSsl,
                           &O::AppleMac);
    if (!(before.Buttons.UseContentsImage == after.Buttons.UseContentsImage &&
          before.Buttons.UseIndexImage == after.Buttons.UseIndexImage && before.Buttons.UseSearchImage == after.Buttons.UseSearchImage))
        o.Buttons = after.Buttons;
    return o;
}

TDocumentOptions TDocumentOptions::TakeChanged(const TDocumentOptions &shown, const TDocumentOptions &before,
                                               const TDocumentOptions &after)
{
    using O = TDocumentOptions;
    TDocumentOptions o = TakeChangedMembers(shown, before, after, &O::DocFileName, &O::PdfFileName);
    o = TakeChangedMembers(o, before, after, &O::Printable, &O::Rtf, &O::PdfKind, &O::SaveStyleNames, &O::PrintEditableHeadingsRtf,
                           &O::ExternalImages, &O::ConvertPngToJpg, &O::RtfBmpsToJpegs, &O::FirstTopicAfterHeadingNewPage,
                           &O::HeadingsStartNewPage, &O::TopicsStartNewPage, &O::DocOptimize, &O::PdfDisplay, &O::PdfOptimize,
                           &O::PdfLinks, &O::PrintEditableHeadingsPdf);
    if (before.Row.PdfTitle != after.Row.PdfTitle)
        o.Row.PdfTitle = after.Row.PdfTitle;
    if (before.Row.PdfCompress != after.Row.PdfCompress)
        o.Row.PdfCompress = after.Row.PdfCompress;
    return o;
}

} // namespace qv
