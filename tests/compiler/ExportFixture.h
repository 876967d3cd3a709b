#pragma once
// A compile dialog set up as the page writer leaves it during a page pass, with helpers
// that build page documents holding controls and links, save them through the HTML and
// RTF writers, and read the written HTML back with gumbo.

#include "CompileFixture.h"
#include "common/qv_PageImages.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfWriter.h"

#include <QFile>
#include <QImage>
#include <gumbo.h>

namespace qv::test {

// One element of the written HTML, in document order.
struct HtmlElement {
    QString tag;
    QHash<QString, QString> attrs;
};

inline void CollectElements(const GumboNode *node, QList<HtmlElement> &out)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboElement &e = node->v.element;
    HtmlElement h;
    h.tag = QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    if (h.tag.isEmpty()) {
        GumboStringPiece tagText = e.original_tag;
        gumbo_tag_from_original_text(&tagText);
        h.tag = QString::fromUtf8(tagText.data, int(tagText.length)).toLower();
    }
    for (unsigned i = 0; i < e.attributes.length; ++i) {
        const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
        h.attrs.insert(QString::fromUtf8(a->name).toLower(), QString::fromUtf8(a->value));
    }
    out << h;
    for (unsigned i = 0; i < e.children.length; ++i)
        CollectElements(static_cast<const GumboNode *>(e.children.data[i]), out);
}

// The img, map, area and a elements of the HTML, in order.
inline QList<HtmlElement> ParseElements(const QByteArray &html, const QStringList &tags = {"img", "map", "area", "a"})
{
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
    QList<HtmlElement> all, picked;
    CollectElements(output->root, all);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    for (const HtmlElement &e : all)
        if (tags.contains(e.tag))
            picked << e;
    return picked;
}

class ExportTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        OpenProject(QStringLiteral(
            "INSERT INTO Topics (ID, PageType, Title, ContextString) VALUES (1, 'T', 'Intro', 'Intro');"
            "INSERT INTO Topics (ID, PageType, Title, ContextString) VALUES (2, 'T', 'Setup', 'Setup');"
            "INSERT INTO Popups (ID, Title, ContextString) VALUES (1, 'Pop', 'Pop-Up-1');"));
        host.SetProjectProperty(7, QStringLiteral("MyHelp"));
        host.ini.DirWeb = host.ini.CurrentProjectDataPath + QStringLiteral("Web");
        host.ini.DirTemplates = host.ini.CurrentProjectDataPath + QStringLiteral("Templates");
        QDir().mkpath(host.ini.DirWeb);
        dmod->dsTGeneric.Close();
        dmod->dsTGeneric.SetCommandText(QStringLiteral("select * from Topics order by ID"));
        dmod->dsTGeneric.Open();
        for (DataSet *d : {&dmod->dsLinks, &dmod->dsConditions, &dmod->dsRegister, &dmod->dsP})
            if (!d->Active())
                d->Open();
        dialog->WritingPagesPass = true;
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->StartPageWriterRun();
        dialog->StartPage();
    }
    void Exec(const QString &sql)
    {
        CompileTest::Exec(sql);
        for (DataSet *d : {&dmod->dsLinks, &dmod->dsRegister, &dmod->dsTGeneric})
            d->Requery();
    }
    void CurrentPage(const QString &cs) { ASSERT_TRUE(dmod->dsTGeneric.Locate(QStringLiteral("ContextString"), cs)); }

    QString HtmlHelpDir() const { return host.ini.DirHtmlHelp; }
    QString ImagesDir() const { return host.ini.DirSharedImages; }

    static std::unique_ptr<RVControl> Control(const QString &cls, const QVariantHash &props)
    {
        auto c = RVControlRegistry::Instance().Create(cls);
        for (auto it = props.begin(); it != props.end(); ++it)
            c->SetProperty(it.key(), it.value());
        return c;
    }
    // A hot image of the file shown at w x h, natural size natW x natH.
    static std::unique_ptr<RVControl> HotImage(const QString &file, int w, int h, int natW, int natH,
                                               const QList<ImageMapHotSpot> &spots = {}, const QVariantHash &more = {})
    {
        QVariantHash props{{"ImageName", file}, {"Width", w}, {"Height", h}, {"ActualWidth", natW}, {"ActualHeight", natH}};
        if (!spots.isEmpty())
            props.insert("HotSpots", HotSpotsToLines(spots));
        for (auto it = more.begin(); it != more.end(); ++it)
            props.insert(it.key(), it.value());
        return Control(QStringLiteral("TqvHotImage"), props);
    }
    static ImageMapHotSpot Spot(int kind, const QString &hint, int x = 0, int y = 0, int w = 10, int h = 10)
    {
        ImageMapHotSpot s;
        s.X = x, s.Y = y, s.Width = w, s.Height = h;
        s.JumpType = s.ID = kind;
        s.Hint = hint;
        return s;
    }
    void WriteImage(const QString &path, int w, int h, const char *format = "PNG")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        ASSERT_TRUE(img.save(path, format));
    }
    // The HTML of a document holding the controls, through the writer with the events.
    QByteArray SaveHtml(std::vector<std::unique_ptr<RVControl>> controls)
    {
        RVDocument doc;
        int n = 0;
        for (auto &c : controls)
            doc.AddControl(QStringLiteral("c%1").arg(n++), std::move(c), 0);
        RVHtmlSaveOptions options;
        dialog->ConnectExportEvents(options);
        return RVHtmlWriter::SaveHTMLToBytes(doc, QString(), options, true);
    }
    QString ComponentHtml(std::unique_ptr<RVControl> control)
    {
        QString out;
        RVDocument doc;
        dialog->RvScrollSaveComponentToFile(doc, 0, control.get(), rvsfHTML, out);
        return out;
    }
    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace qv::test
