// An unattended PDF compile of the Welcome sample by the program itself, with the INI's PDF
// options: the document's title and compression in the file, read with pdfinfo, and its bytes.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Waits at most a minute and returns standard output and standard error as one text. A tool that
// does not start gives no error here; its missing output makes the caller's check on the text
// fail.
QString Output(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAll());
}

TEST(DocUnattendedPdf, TheIniTitleAndCompressionReachTheFile)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString program = bin + QStringLiteral("/quorvane");
    const QString sample = bin + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    if (!QFile::exists(program) || !QFile::exists(sample))
        GTEST_SKIP() << "the program is not built beside the tests";
    // Without options the project's own title and compression are expected; the second row
    // overrides both through the INI.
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
        // Each case gets its own project copy, INI, home folder and output, so no PDF carries over
        // to the next case.
        QTemporaryDir dir;
        const QString w = dir.path() + QStringLiteral("/w/");
        QDir().mkpath(w + QStringLiteral("Images"));
        ASSERT_TRUE(QFile::copy(sample, w + QStringLiteral("Welcome.mdb")));
        // The copy inherits the sample's permissions, so it is made writable for the compile.
        QFile(w + QStringLiteral("Welcome.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString ini = dir.path() + QStringLiteral("/run.ini");
        {
            // The inner block ends the life of f, which flushes and closes the INI before the
            // program reads it.
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Compile Options]\r\nFormatToCompileTo=pdf\r\n[Project]\r\nProjectFileName=" + (w + QStringLiteral("Welcome.mdb")).toUtf8() +
                    "\r\n" + QByteArray(c.options));
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir().mkpath(dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, {ini});
        // An unattended run must not stop at a dialog; one that does runs into this limit of three
        // minutes.
        ASSERT_TRUE(p.waitForFinished(180000)) << "the run waited for a person";
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        const QString pdf = w + QStringLiteral("PDF/Welcome.pdf");
        ASSERT_TRUE(QFile::exists(pdf));
        const QString info = Output(QStringLiteral("pdfinfo"), {pdf});
        // The newline after the title makes the match cover its end as well as its start.
        EXPECT_TRUE(info.contains(QStringLiteral("Title:           ") + QLatin1String(c.title) + QLatin1Char('\n'))) << info.toStdString();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // One deflated stream anywhere in the file is enough to count as compressed.
        EXPECT_EQ(file.readAll().contains("/FlateDecode"), c.compressed);
    }
}

} // namespace
