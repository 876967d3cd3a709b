#include "mainwindow/qv_SampleBuilder.h"

#include <algorithm>

#include "common/KxIni.h"
#include "common/qv_PageImages.h"
#include "common/qv_RV.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Exception.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

namespace qv {

namespace {

// The date every sample picture carries, in its file and in its page's image control. A page
// takes a picture whose file has another date for a replaced one and changes as it opens; a
// date of their own per checkout would also differ between the samples, whose translated
// pages name the same pictures.
QDateTime SamplePictureDate() { return QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()); }

class TSampleHost : public TDataHost {
public:
    explicit TSampleHost(const QString &work) : m_work(work) { kxIni = &ini; }
    QString MakeTempFileName() override { return m_work + QStringLiteral("/QVTempFile.txt"); }
    TIniSettings ini;

private:
    QString m_work;
};

struct TDescriptor {
    QString name, title, language, charset;
    struct Entry {
        bool heading;
        QString text; // the heading's title or the topic's page
        int indent;
    };
    std::vector<Entry> contents;
    QStringList popups;
    QList<QPair<QString, QStringList>> keywords;
    QList<QPair<QString, bool>> conditions;
    QList<QPair<QString, QString>> variables;
    // [Outputs]: the headings and texts the outputs print in the sample's language.
    QString contentsTitle, indexTitle, pageNumberFormat, webContentsTitle;
};

TDescriptor ReadDescriptor(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("cannot read ") + file);
    TDescriptor d;
    QString section;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (section == u"Project") {
            if (key == u"Name")
                d.name = value;
            else if (key == u"Title")
                d.title = value;
            else if (key == u"Language")
                d.language = value;
            else if (key == u"Charset")
                d.charset = value;
        } else if (section == u"Contents") {
            const int indent = int(raw.size() - QString(raw).remove(QRegularExpression(QStringLiteral("^\\s+"))).size());
            if (line.size() < 3 || (line[0] != u'H' && line[0] != u'T') || line[1] != u' ')
                throw Exception(QStringLiteral("bad contents line: ") + line);
            d.contents.push_back({line[0] == u'H', line.mid(2).trimmed(), indent});
        } else if (section == u"Popups") {
            d.popups << line;
        } else if (section == u"Keywords") {
            const qsizetype colon = line.indexOf(u':');
            if (colon <= 0)
                throw Exception(QStringLiteral("bad keyword line: ") + line);
            QStringList pages;
            for (const QString &p : line.mid(colon + 1).split(u',', Qt::SkipEmptyParts))
                pages << p.trimmed();
            d.keywords.append({line.left(colon).trimmed(), pages});
        } else if (section == u"Conditions") {
            d.conditions.append({key, value == u"Y"});
        } else if (section == u"Variables") {
            d.variables.append({key, value});
        } else if (section == u"Outputs") {
            if (key == u"ContentsTitle")
                d.contentsTitle = value;
            else if (key == u"IndexTitle")
                d.indexTitle = value;
            else if (key == u"PageNumberFormat")
                d.pageNumberFormat = value;
            else if (key == u"WebContentsTitle")
                d.webContentsTitle = value;
        }
    }
    if (d.name.isEmpty())
        throw Exception(QStringLiteral("the descriptor names no project"));
    // Context strings go into the help context headers as C and Basic names.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    auto checkName = [](const QString &page) {
        if (!identifier.match(page).hasMatch())
            throw Exception(QStringLiteral("the page name is not an identifier (letters, digits and _): ") + page);
    };
    for (const auto &e : d.contents)
        if (!e.heading)
            checkName(e.text);
    for (const QString &p : d.popups)
        checkName(p);
    return d;
}

struct TPage {
    QString title;
    QByteArray html;
    QStringList links; // hrefs in the page
};

TPage ReadPage(const QString &sourceDir, const QString &page)
{
    QFile f(sourceDir + QStringLiteral("/pages/") + page + QStringLiteral(".html"));
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("missing page ") + f.fileName());
    TPage p;
    p.html = f.readAll();
    const QString text = QString::fromUtf8(p.html);
    const auto title = QRegularExpression(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::DotMatchesEverythingOption).match(text);
    p.title = title.hasMatch() ? title.captured(1).trimmed() : page;
    auto it = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).globalMatch(text);
    while (it.hasNext())
        p.links << it.next().captured(1);
    return p;
}

// The page's pictures become image controls naming their file in the Images folder, as
// the editor's Insert Image stores a picture: a stored page holds no picture data of its
// own, and only image controls are offered Save Image, Replace Image and the Images Report.
// A picture shown at another size than its file's is stretched to it and counts as resized.
void PicturesToImageControls(RVDocument &doc, const QString &imagesDir, const QStringList &uiTexts)
{
    for (RVItem &item : doc.Items()) {
        if (item.StyleNo != rvsPicture || item.Text.isEmpty())
            continue;
        const QString name = QFileInfo(item.Text).fileName();
        const QString file = imagesDir + QLatin1Char('/') + name;
        const QSize own = QImageReader(file).size();
        const QSize shown(item.Picture.Width, item.Picture.Height);
        const bool resized = own.isValid() && shown.width() > 0 && shown.height() > 0 && shown != own;
        I_IMPORT_IMAGE_WIDTH = resized ? shown.width() : 0;
        I_IMPORT_IMAGE_HEIGHT = resized ? shown.height() : 0;
        std::unique_ptr<RVControl> control;
        try {
            control = MakeHotImageControl(file, QStringLiteral("bmc"));
        } catch (...) {
            I_IMPORT_IMAGE_WIDTH = I_IMPORT_IMAGE_HEIGHT = 0;
            throw;
        }
        I_IMPORT_IMAGE_WIDTH = I_IMPORT_IMAGE_HEIGHT = 0;
        if (resized)
            control->SetProperty(QStringLiteral("HelpContext"), qlonglong(1));
        control->SetProperty(QStringLiteral("ModifiedDateTime"), SamplePictureDate());
        control->SetProperty(QStringLiteral("ActualWidth"), qlonglong(own.width()));
        control->SetProperty(QStringLiteral("ActualHeight"), qlonglong(own.height()));
        // The hint in the sample's language, as the author's editor would have written it.
        if (const QString hint = LookupUIText(uiTexts, QStringLiteral("IDS_DBLCLICK_IMAGE_TO_CHANGE_PROPERTIES")); !hint.isEmpty())
            control->SetProperty(QStringLiteral("Hint"), FillPlaceholders(hint, name));
        item.StyleNo = rvsControl;
        item.Text = name;
        item.Picture = RVPicture();
        item.Control = std::move(control);
    }
}

QByteArray PackedPage(const QByteArray &html, const QString &imagesDir, const QStringList &uiTexts = {})
{
    RVDocument doc;
    RVHtmlReadOptions options;
    options.BasePath = imagesDir;
    options.OnImageRequired = [imagesDir](const QString &src, int w, int h) {
        QFile f(imagesDir + QLatin1Char('/') + QFileInfo(src).fileName());
        RVPicture pic;
        if (f.open(QIODevice::ReadOnly))
            pic = RVPicture::FromData(f.readAll(), QFileInfo(src).suffix().toLatin1());
        pic.Width = w;
        pic.Height = h;
        return pic;
    };
    RVHtmlReader::LoadHTML(doc, html, options);
    if (!imagesDir.isEmpty())
        PicturesToImageControls(doc, imagesDir, uiTexts);
    return ZipPackEntry(RVStream::SaveRVF(doc), QStringLiteral("DummyFileName"));
}

QByteArray PackedTitle(const QString &title)
{
    return PackedPage(QStringLiteral("<html><body><h1>%1</h1></body></html>").arg(title.toHtmlEscaped()).toUtf8(),
                      QString());
}

void Fill(DataSet &ds, const QList<QPair<const char *, QVariant>> &values)
{
    for (const auto &[name, v] : values) {
        Field *f = ds.FindField(QLatin1String(name));
        if (!f)
            continue;
        if (v.typeId() == QMetaType::QByteArray)
            f->SetAsBytes(v.toByteArray());
        else if (v.typeId() == QMetaType::Bool)
            f->SetAsBoolean(v.toBool());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            f->SetAsInt64(v.toLongLong());
        else
            f->SetAsString(v.toString());
    }
}

} // namespace

bool BuildSampleProject(const QString &sourceDir, const QString &descriptor, const QString &templateFile,
                        const QString &outFile, QString *error)
{
    QTemporaryDir work;
    const QString savedProjects = ProjectsFolder;
    try {
        if (!work.isValid())
            throw Exception(QStringLiteral("no temporary folder"));
        const TDescriptor d = ReadDescriptor(sourceDir + QLatin1Char('/') + descriptor);
        const QString outDir = QFileInfo(outFile).absolutePath();
        QDir().mkpath(outDir + QStringLiteral("/Images"));
        // Copied and given the samples' picture date, which their image controls remember.
        for (const QFileInfo &img : QDir(sourceDir + QStringLiteral("/Images")).entryInfoList(QDir::Files)) {
            QFile::remove(outDir + QStringLiteral("/Images/") + img.fileName());
            const QString copy = outDir + QStringLiteral("/Images/") + img.fileName();
            if (!FileCopy(img.filePath(), copy))
                throw Exception(QStringLiteral("cannot copy ") + img.filePath());
            QFile dated(copy);
            if (!dated.open(QIODevice::ReadWrite) || !dated.setFileTime(SamplePictureDate(), QFileDevice::FileModificationTime))
                throw Exception(QStringLiteral("cannot date ") + copy);
        }
        const QString temp = work.path() + QLatin1Char('/') + d.name + QStringLiteral(".mdb");
        if (QString copyError; !CopyFileChecked(templateFile, temp, &copyError, FileSync::Intermediate))
            throw Exception(QStringLiteral("cannot copy the template ") + templateFile + QStringLiteral(": ") + copyError);
        QFile(temp).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // The data module must not touch the user's own projects folder while building.
        ProjectsFolder = work.path() + QLatin1Char('/');
        TSampleHost host(work.path());
        host.ini.IniFile = work.path() + QStringLiteral("/HelpSettings.ini");
        Tdm module(host);
        Tdm *previous = dm;
        dm = &module;
        struct Restore {
            Tdm *p;
            ~Restore() { dm = p; }
        } restore{previous};
        if (!module.OpenProjectDatabase(temp, true))
            throw Exception(QStringLiteral("the data module could not open the template copy"));
        // Every row in one transaction: a commit (and its syncs) per row made a large sample
        // cost minutes. The copy is thrown away when anything fails.
        module.db.BeginTrans();

        // The template's properties first (a new database is opened without them), as the
        // new-project command keeps them; then the project's name and title, which go
        // together as the rename command stores them: the output files are named after the
        // project and carry its title.
        module.ds.First();
        host.Props.rvProperties.LoadFromUtf16(module.ds.FieldByName(u"Properties").AsBytes());
        host.SetProjectProperty(pp::OutputFileName, d.name);
        host.SetProjectProperty(pp::HelpTitle, d.title.isEmpty() ? d.name : d.title);
        if (!d.language.isEmpty())
            host.SetProjectProperty(pp::HelpLanguage, d.language);
        if (!d.charset.isEmpty())
            host.SetProjectProperty(pp::HelpCharset, d.charset);
        module.ds.First();
        module.ds.Edit();
        // The fields hold the last help ID given; the project's own allocation counts on.
        Fill(module.ds, {{"Project", d.name}, {"NextHelpID", 9999}, {"NextPopupHelpID", 19999},
                         {"Properties", host.Props.rvProperties.ToUtf16(true)}});
        module.ds.Post();
        // The main help window carries the title, as a new project's does.
        bool mainWindow = false;
        module.dsW.First();
        while (!module.dsW.Eof() && !(mainWindow = module.dsW.FieldByName(u"Name").AsString() == u"Main"))
            module.dsW.Next();
        if (mainWindow)
            module.dsW.Edit();
        else
            module.dsW.Append();
        Fill(module.dsW, {{"Name", QStringLiteral("Main")}, {"Title", d.title.isEmpty() ? d.name : d.title}});
        if (!mainWindow)
            Fill(module.dsW, {{"BackColorNonscroll", 16750950}, {"BackColorScroll", 16777215}});
        module.dsW.Post();

        // The printed document and the web site in the sample's language, with the title a
        // new project's outputs carry.
        const QString title = d.title.isEmpty() ? d.name : d.title;
        module.dsDoc.First();
        if (!module.dsDoc.IsEmpty()) {
            module.dsDoc.Edit();
            Fill(module.dsDoc, {{"PDFTitle", title}, {"PDFCreator", QStringLiteral("Quorvane")}});
            if (!d.contentsTitle.isEmpty())
                Fill(module.dsDoc, {{"TOCTitle", d.contentsTitle}});
            if (!d.indexTitle.isEmpty())
                Fill(module.dsDoc, {{"KTitle", d.indexTitle}});
            if (!d.pageNumberFormat.isEmpty())
                Fill(module.dsDoc, {{"PageNumberFormat", d.pageNumberFormat}});
            module.dsDoc.Post();
        }
        module.dsWeb.First();
        if (!module.dsWeb.IsEmpty() && !d.webContentsTitle.isEmpty()) {
            module.dsWeb.Edit();
            Fill(module.dsWeb, {{"TitleText", d.webContentsTitle}});
            module.dsWeb.Post();
        }
        StoreDefaultWebTopSection(module, title);
        // The UI texts of the sample's language ("German (Germany)": German), for the texts
        // the editor would have written in it.
        QStringList uiTexts;
        if (!LoadUITextTable(d.language.section(QLatin1Char(' '), 0, 0), uiTexts))
            LoadUITextTable(QStringLiteral("English"), uiTexts);

        const QString images = sourceDir + QStringLiteral("/Images");
        QHash<QString, QString> titleOf;
        int headingId = 0, topSequence = 0, childSequence = 0;
        QList<QPair<QString, QString>> links; // from page, target of a topic or popup link
        // Each link of a page becomes a Links row; the page's link text carries the row's
        // LinkID, which is how the compilers find the link's kind and target.
        auto storeLinks = [&](const QString &from, TPage &p) {
            QString html = QString::fromUtf8(p.html);
            qsizetype at = 0;
            for (const QString &href : p.links) {
                QString type = QStringLiteral("T"), to = href;
                if (href.startsWith(u"popup:")) {
                    type = QStringLiteral("P");
                    to = href.mid(6);
                } else if (href.startsWith(u"http") || href.startsWith(u"www.")) {
                    type = QStringLiteral("I");
                }
                if (type != u"I")
                    links.append({from, to});
                module.dsLinks.Append();
                Fill(module.dsLinks, {{"LinkFromCS", from}, {"LinkToCS", to}, {"LinkType", type}});
                module.dsLinks.Post();
                const QString id = module.dsLinks.FieldByName(u"LinkID").AsString();
                const QString quoted = QStringLiteral("href=\"") + href + QLatin1Char('"');
                const qsizetype pos = html.indexOf(quoted, at);
                if (pos < 0)
                    continue;
                const QString replacement = QStringLiteral("href=\"") + id + QLatin1Char('"');
                html.replace(pos, quoted.size(), replacement);
                at = pos + replacement.size();
            }
            p.html = html.toUtf8();
        };
        for (const auto &e : d.contents) {
            const bool child = e.indent > 0;
            const qint64 helpId = module.GetNextHelpID();
            module.dsT.Append();
            if (e.heading) {
                childSequence = 0;
                Fill(module.dsT, {{"ParentID", 0}, {"Sequence", ++topSequence}, {"PageType", "H"},
                                  {"Title", e.text}, {"ContextString", QStringLiteral("Heading%1").arg(topSequence)},
                                  {"HelpID", helpId}, {"ImageIndex", 1}, {"RVNonscroll", PackedTitle(e.text)}});
            } else {
                TPage p = ReadPage(sourceDir, e.text);
                titleOf.insert(e.text, p.title);
                storeLinks(e.text, p);
                Fill(module.dsT, {{"ParentID", child ? headingId : 0},
                                  {"Sequence", child ? ++childSequence : ++topSequence}, {"PageType", "T"},
                                  {"Title", p.title}, {"ContextString", e.text}, {"HelpID", helpId},
                                  {"ImageIndex", 9}, {"RVNonscroll", PackedTitle(p.title)},
                                  {"RV", PackedPage(p.html, images, uiTexts)}});
            }
            module.dsT.Post();
            if (e.heading)
                headingId = int(module.dsT.FieldByName(u"ID").AsInt64());
        }
        for (const QString &page : d.popups) {
            TPage p = ReadPage(sourceDir, page);
            titleOf.insert(page, p.title);
            storeLinks(page, p);
            const qint64 helpId = module.GetNextPopupHelpID();
            module.dsP.Append();
            Fill(module.dsP, {{"Title", p.title}, {"ContextString", page},
                              {"HelpID", helpId}, {"RV", PackedPage(p.html, images, uiTexts)}});
            module.dsP.Post();
        }
        // The index is sorted as the project's "sort the index" property (40, on) keeps it: the
        // outputs list keywords in their stored order.
        auto keywords = d.keywords;
        std::stable_sort(keywords.begin(), keywords.end(), [](const auto &a, const auto &b) {
            return QString::compare(a.first.toCaseFolded(), b.first.toCaseFolded(), Qt::CaseSensitive) < 0;
        });
        int keyId = 0;
        for (const auto &[keyword, pages] : keywords) {
            module.dsK.Append();
            Fill(module.dsK, {{"ParentID", 0}, {"Sequence", ++keyId}, {"Keyword", keyword}});
            module.dsK.Post();
            for (const QString &page : pages) {
                if (!titleOf.contains(page))
                    throw Exception(QStringLiteral("keyword ") + keyword + QStringLiteral(" names no page ") + page);
                module.dsKT.Append();
                Fill(module.dsKT, {{"Keyword", keyword}, {"ContextString", page}, {"Title", titleOf.value(page)}});
                module.dsKT.Post();
            }
        }
        // Every topic and popup link names a page of the sample.
        for (const auto &[from, to] : links)
            if (!titleOf.contains(to))
                throw Exception(QStringLiteral("page ") + from + QStringLiteral(" links to a missing page ") + to);
        for (const auto &[name, use] : d.conditions) {
            module.dsConditions.Append();
            Fill(module.dsConditions, {{"Condition", name}, {"Use", use}, {"ParentID", 0}});
            module.dsConditions.Post();
        }
        for (const auto &[name, text] : d.variables) {
            module.dsV.Append();
            // The content is a document stream, as the Variables dialog stores it.
            Fill(module.dsV, {{"Variable", QStringLiteral("[$") + name + QLatin1Char(']')}, {"PlainText", true},
                              {"ReplaceWith", PlainTextToRVF(text)}});
            module.dsV.Post();
        }
        module.db.CommitTrans();
        module.CloseProjectDatabase();
        ProjectsFolder = savedProjects;

        if (QString copyError; !CopyFileChecked(temp, outFile, &copyError))
            throw Exception(copyError);
        return true;
    } catch (const std::exception &e) {
        ProjectsFolder = savedProjects;
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace qv
