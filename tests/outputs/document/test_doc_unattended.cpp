// Unattended compiles of the Welcome sample by the program itself, with the INI's options for
// printed documents: the PDF's title and compression (read with pdfinfo, and its bytes), and
// where the RTF's page numbers stand (read with LibreOffice).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString Output(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAll());
}

// The Welcome sample copied into dir and compiled by the program with the INI's options;
// the folder of the copy, or empty when the run failed.
QString CompileWelcome(const QTemporaryDir &dir, const QByteArray &target, const QByteArray &options)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString w = dir.path() + QStringLiteral("/w/");
    QDir().mkpath(w + QStringLiteral("Images"));
    if (!QFile::copy(bin + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"), w + QStringLiteral("Welcome.mdb")))
        return QString();
    QFile(w + QStringLiteral("Welcome.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString ini = dir.path() + QStringLiteral("/run.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("[Compile Options]\r\nFormatToCompileTo=" + target + "\r\n[Project]\r\nProjectFileName=" +
            (w + QStringLiteral("Welcome.mdb")).toUtf8() + "\r\n" + options);
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir().mkpath(dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(bin + QStringLiteral("/quorvane"), {ini});
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        ADD_FAILURE() << "the run failed: " << p.readAll().toStdString();
        return QString();
    }
    return w;
}

bool ProgramBuilt()
{
    const QString bin = QCoreApplication::applicationDirPath();
    return QFile::exists(bin + QStringLiteral("/quorvane")) && QFile::exists(bin + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"));
}

TEST(DocUnattendedPdf, TheIniTitleAndCompressionReachTheFile)
{
    if (!ProgramBuilt())
        GTEST_SKIP() << "the program is not built beside the tests";
    struct Case {
        const char *options;
        const char *title;
        bool compressed;
    } cases[] = {
        {"", "Welcome to Quorvane", true},
        {"[PDF Options]\r\nTitle=The Manual: v2\r\nCompress=N\r\n", "The Manual: v2", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        QTemporaryDir dir;
        const QString w = CompileWelcome(dir, "pdf", c.options);
        ASSERT_FALSE(w.isEmpty());
        const QString pdf = w + QStringLiteral("PDF/Welcome.pdf");
        ASSERT_TRUE(QFile::exists(pdf));
        const QString info = Output(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QStringLiteral("Title:           ") + QLatin1String(c.title) + QLatin1Char('\n'))) << info.toStdString();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().contains("/FlateDecode"), c.compressed);
    }
}

// Page numbers in the header: LibreOffice shows each page's number above its text.
TEST(DocUnattendedRtf, TheIniPutsThePageNumbersInTheHeader)
{
    if (!ProgramBuilt())
        GTEST_SKIP() << "the program is not built beside the tests";
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString w = CompileWelcome(dir, "rtf", "[RTF Options]\r\nIncludePageNumbersInHeader=Y\r\n");
    ASSERT_FALSE(w.isEmpty());
    Output(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.path() + QStringLiteral("/lo")).toString(),
                     QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(),
                     w + QStringLiteral("Documents/Welcome.rtf")});
    const QString text = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("1"), dir.path() + QStringLiteral("/Welcome.pdf"),
                                                             QStringLiteral("-")});
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().trimmed(), QStringLiteral("Page 1")) << text.toStdString();
    EXPECT_NE(lines.last().trimmed(), QStringLiteral("Page 1")) << text.toStdString();
}

} // namespace
