#include "BenchProject.h"

#include "data/qv_dm.h"

#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/system/SystemInfo.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::bench {

QString KeepOpenProject(const QString &name)
{
    const QString folder = qEnvironmentVariable("QV_BENCH_KEEP");
    if (folder.isEmpty() || !dm)
        return {};
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(name + QStringLiteral(".db"));
    QFile::remove(file);
    // The path is bound, not pasted: a quote in the folder's name would end the statement.
    dm->db.Execute(QStringLiteral("VACUUM INTO :F"), {{QStringLiteral("F"), file}});
    return folder;
}

QString CopyProjectTo(const QString &source, const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    if (!QFile::copy(source, file))
        qFatal("Could not copy %s to %s", qPrintable(source), qPrintable(file));
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

QString CopyMasterProjectTo(const QString &file)
{
    return CopyProjectTo(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), file);
}

QString CopyMasterProject(const QString &folder, const QString &name)
{
    return CopyMasterProjectTo(folder + QLatin1Char('/') + name + QStringLiteral(".mdb"));
}

RVDocument StandardPage(int n)
{
    auto style = std::make_shared<RVStyle>();
    RVTextStyle bold;
    bold.Style = fsBold;
    const int b = style->TextStyles.Add(bold);
    RVDocument doc(style);
    for (int p = 0; p < 8; ++p) {
        doc.AddNL(QStringLiteral("Paragraph %1 of page %2: the quick brown fox jumps over the lazy dog, ").arg(p).arg(n), 0, 0);
        doc.AddNL(QStringLiteral("then rests a while"), b, -1);
        doc.AddNL(QStringLiteral(" before it goes on with [$TITLE] and more text to fill a line."), 0, -1);
    }
    return doc;
}

QByteArray PageBlob(const RVDocument &doc) { return ZipPackEntry(RVStream::SaveRVF(doc), QStringLiteral("DummyFileName")); }

void AddPages(Connection &c, const TBenchPages &p)
{
    c.BeginTrans();
    for (int h = 1; h <= p.Headings; ++h)
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID) "
                                 "VALUES (:I, 0, :S, 'H', :T, :C, :H)"),
                  {{"I", h}, {"S", h}, {"T", QStringLiteral("Chapter %1").arg(h)}, {"C", QStringLiteral("chapter_%1").arg(h)}, {"H", h}});
    for (int i = 1; i <= p.Pages; ++i) {
        const QString cs = QStringLiteral("topic_%1").arg(i);
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, RVNonscroll) "
                                 "VALUES (:I, :P, :S, 'T', :T, :C, :H, :R, :N)"),
                  {{"I", p.Headings + i},
                   {"P", p.Headings > 0 ? 1 + qint64(i - 1) * p.Headings / p.Pages : 0},
                   {"S", i},
                   {"T", p.Title ? p.Title(i) : QStringLiteral("Topic %1").arg(i)},
                   {"C", cs},
                   {"H", 1000 + i},
                   {"R", p.Page ? QVariant(PageBlob(p.Page(i))) : QVariant()},
                   {"N", p.Nonscroll ? QVariant(PageBlob(p.Nonscroll(i))) : QVariant()}});
        if (p.Keywords) {
            const QString keyword = QStringLiteral("keyword %1").arg(i);
            c.Execute(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (:I, 0, :S, :K)"),
                      {{"I", i}, {"S", i}, {"K", keyword}});
            c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString) VALUES (:K, :C)"), {{"K", keyword}, {"C", cs}});
        }
    }
    if (p.MainWindow)
        c.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, Width, Height, HShowButtonBarAndContents, HBBack) "
                                 "VALUES ('Main', 'Bench', 600, 400, 1, 1)"));
    c.CommitTrans();
}

int AddTranslatableRows(Connection &c, int topics)
{
    c.Execute(QStringLiteral("UPDATE Project SET Project='Bench'"));
    c.BeginTrans();
    const QByteArray page(2000, 'x');
    for (int i = 1; i <= topics; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, "
                                 "ModifiedDateTime) VALUES (:P, :S, 'T', :T, :C, :H, :R, '2024-01-01 10:00:00')"),
                  {{"P", i % 100}, {"S", i}, {"T", QStringLiteral("Topic %1").arg(i)}, {"C", QStringLiteral("topic_%1").arg(i)},
                   {"H", i}, {"R", page}});
    for (int i = 1; i <= 500; ++i)
        c.Execute(QStringLiteral("INSERT INTO Popups (Title, ContextString, RV) VALUES (:T, :C, :R)"),
                  {{"T", QStringLiteral("Popup %1").arg(i)}, {"C", QStringLiteral("popup_%1").arg(i)}, {"R", page}});
    for (int i = 1; i <= 1000; ++i) {
        c.Execute(QStringLiteral("INSERT INTO Keys (Sequence, Keyword) VALUES (:S, :K)"),
                  {{"S", i}, {"K", QStringLiteral("keyword %1").arg(i)}});
        c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES (:K, :C, :T)"),
                  {{"K", QStringLiteral("keyword %1").arg(i)}, {"C", QStringLiteral("topic_%1").arg(i)},
                   {"T", QStringLiteral("Topic %1").arg(i)}});
    }
    for (int i = 1; i <= 200; ++i)
        c.Execute(QStringLiteral("INSERT INTO Strings (StringID, String) VALUES (:I, :S)"),
                  {{"I", QStringLiteral("S%1").arg(i)}, {"S", QStringLiteral("String %1").arg(i)}});
    c.CommitTrans();
    return topics + 500 + 1000 + 1000 + 200;
}

TBenchProject::TBenchProject(const TBenchPages &pages, const std::function<void(Connection &)> &fill)
{
    folder = tmp.path() + QStringLiteral("/Bench/");
    for (const char *sub : {"HTMLHelp", "Web", "Images"})
        QDir().mkpath(folder + QLatin1String(sub));
    file = pages.From.isEmpty() ? CopyMasterProjectTo(folder + QStringLiteral("Bench.mdb"))
                                : CopyProjectTo(pages.From, folder + QStringLiteral("Bench.mdb"));
    {
        Connection c;
        c.Open(file);
        if (pages.Pages > 0 || pages.Headings > 0 || pages.MainWindow)
            AddPages(c, pages);
        if (fill)
            fill(c);
    }
    host.kxIni = &ini;
    kxIni = &ini;
    host.ProjectsFolder = tmp.path() + QStringLiteral("/");
    ini.IniFile = tmp.path() + QStringLiteral("/HelpSettings.ini");
    ini.CurrentProjectDataPath = folder;
    ini.DirHtmlHelp = folder + QStringLiteral("HTMLHelp");
    ini.DirWeb = folder + QStringLiteral("Web");
    ini.DirSharedImages = folder + QStringLiteral("Images");
    ini.SetDirTemplates(ProgramFolder() + QStringLiteral("/Templates"));
    ini.DirThemes = ini.DirTemplates + QStringLiteral("/Themes");
    ini.DefaultHtmlExtension = QStringLiteral(".htm");
    dm = std::make_unique<Tdm>(host);
    qv::dm = dm.get();
    if (!dm->OpenProjectDatabase(file, false))
        qFatal("the benchmark project did not open");
    host.fldProject = host.fldFilename = QStringLiteral("Bench");
    host.fldHelpTitle = QStringLiteral("Bench Help");
    host.SetProjectProperty(7, QStringLiteral("Bench"));
    host.SetProjectProperty(8, QStringLiteral("Bench Help"));
}

TBenchProject::~TBenchProject()
{
    if (qv::dm == dm.get())
        qv::dm = nullptr;
    dm.reset();
    if (kxIni == &ini)
        kxIni = nullptr;
}

} // namespace qv::bench
