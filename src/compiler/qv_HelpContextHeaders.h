#pragma once
// The programmer's header files of an HTML Help or wxWidgets compile: a C/C++ header
// (".hh"), a Visual Basic module (".bas") and a Pascal fragment (".pas"), one constant per
// compiled page, so that applications can open the help at a page by its help ID.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv {

class THelpContextHeaders {
public:
    struct Switches {
        bool Vb = false;     // property 73
        bool Cpp = false;    // property 76
        bool Pascal = false; // property 217; turns the other two off
        QString VbLinePrefix; // property 74
        QString ConstantPrefix; // property 75
    };
    // Writes the heads of the files that are switched on. name: property 7.
    void Start(const Switches &s, const QString &name, const QString &productTitle, const QDateTime &now);
    void AddPage(const QString &contextString, int helpId);

    bool VbOn() const { return m_vb; }
    bool CppOn() const { return m_cpp; }
    bool PascalOn() const { return m_pascal; }
    const QStringList &VbLines() const { return m_vbLines; }
    const QStringList &CppLines() const { return m_cppLines; }
    const QStringList &PascalLines() const { return m_pasLines; }

    // The end of the VB file: a line of one blank and the author's lines.
    void FinishVb(const QStringList &vbAppend);
    // CR LF lines in the ANSI code page, through a temporary file.
    static bool SaveLines(const QStringList &lines, const QString &path);

private:
    bool m_vb = false, m_cpp = false, m_pascal = false;
    QString m_linePrefix;
    QStringList m_vbLines, m_cppLines, m_pasLines;
};

} // namespace qv
