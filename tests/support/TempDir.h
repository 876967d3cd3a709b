#pragma once
// A fixture with a fresh folder per test. The folder name holds non-ASCII characters so
// that path and encoding faults show up on every run.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::test {

class TempDirTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_dir = m_tmp.path() + QStringLiteral("/Prüfung Проект");
        ASSERT_TRUE(QDir().mkpath(m_dir));
    }
    // The test's folder (exists, empty at start).
    const QString &Dir() const { return m_dir; }
    // A path inside the test's folder.
    QString PathOf(const QString &name) const { return m_dir + QLatin1Char('/') + name; }
    // Writes bytes to a file in the folder and returns its path.
    QString WriteFile(const QString &name, const QByteArray &bytes) const;
    static QByteArray ReadFile(const QString &path);

private:
    QTemporaryDir m_tmp;
    QString m_dir;
};

} // namespace qv::test
