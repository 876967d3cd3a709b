#pragma once
// The WinHelp generator: checks the project, assembles topics and popups with placeholder
// markers into RTF parts, rewrites the markers as WinHelp RTF, writes the project (.hpj),
// contents (.cnt) and context header files, runs the configured WinHelp compiler and shows
// the result. The WinHelp compiler has no Linux form: the program setting WinHelpCompiler
// (section Preferences) names a program and its leading arguments (e.g. wine and hcw.exe);
// without it the sources are written and left ready for a compile on Windows.
//
// The files of this generator: qv_WinHelp.cpp (the run), qv_WinHelp_Checks.cpp,
// qv_WinHelp_Project.cpp (.hpj and header files), qv_WinHelp_Contents.cpp (.cnt),
// qv_WinHelp_Pages.cpp (topic and popup passes), qv_WinHelp_Export.cpp (link and control
// callbacks of the RTF writer), qv_WinHelp_Rewrite.cpp (markers to WinHelp RTF).

#include "editor/qv_EditorSwitches.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVFormatCommon.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {

class TfrmCompile;
class Tdm;
class RVControl;
class TPropertyStore;

// BO_RTF_WINHELP_LINKS is one of the page editor's output switches (editor/qv_EditorSwitches.h).

// "001", "012", "123", "1234": the number of an RTF part.
QString WinHelpPartNumber(int number);
// The characters the WinHelp compiler accepts in a help file name (".hlp" cut first).
bool WinHelpPlainFileName(const QString &name);
// One [WINDOWS] line of a window row's values.
struct WinHelpWindow {
    QString Name, Caption;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    qlonglong BackColorScroll = 0, BackColorNonscroll = 0;
    bool Find = false, Back = false, Print = false, HelpTopics = false, Index = false, Contents = false,
         Browse = false, Options = false, Maximize = false, KeepOnTop = false, AutoSizeHeight = false;
};
QString WinHelpWindowLine(const WinHelpWindow &w);

// Rewrites one saved RTF part (lines of bytes) so that the markers become WinHelp RTF:
// keep-with-next regions, footnotes, alignment, conditional text of the switched-off
// conditions (their IDs), list tab stops and braces. firstFile: the first part of the list,
// which is given one closing brace less.
QByteArray RewriteWinHelpRtf(const QByteArray &rtf, const QVector<int> &offConditionIds, bool firstFile);

class TWinHelpCompile {
public:
    explicit TWinHelpCompile(TfrmCompile &dialog);
    ~TWinHelpCompile();

    // The clock and the product title written into the files; an invalid Now reads the
    // clock at each use.
    QDateTime Now;
    QString ProductTitle;

    // The whole run; True when the WinHelp compiler ran and made a help file.
    bool Compile32bit();

    // ---- Steps, public so that they can be driven one by one ----
    bool Compile32CheckBasics();
    // The head of the project file (up to "[MAP]") and of the header files.
    bool H32CreateProjectFile();
    // The tail after the passes, with the RTF names put into [FILES].
    void H32FinishProjectFile();
    // Writes the project file; False when it could not be written completely.
    bool SaveProjectFile(const QString &path);
    bool SaveHeaderFiles();
    bool SaveWinHelpContents(const QString &fileName);
    // The two page passes; False on a cancel or a part that could not be written.
    bool TopicPass();
    bool PopupPass();
    // Every part of RtfFileList rewritten in place; False when one could not be saved.
    bool RewriteRtfFiles();

    // The RTF writer's callbacks for the assembly document.
    void rvAllURLNeeded(const RVDocument &doc, int itemNo, QString &url);
    void rvAllSaveComponentToFile(const RVDocument &doc, int itemNo, RVControl *control, RVSaveFormat format,
                                  QString &outStr);

    // ---- State of a run ----
    QString OutFolder, Base;
    QStringList RtfFileList;
    QStringList HpjLines;               // the project file, one line each
    QStringList HhLines, BasLines;      // the context header files
    bool HhOn = false, BasOn = false;
    QString VbPrefix;
    int iLastTopicHelpID = 0;
    int BrowseNumber = 1;
    bool Cancelled = false;
    QString StopMessagePath;            // the file a stop could not save
    RVDocument rvAll;

    bool Translation() const;
    QDateTime Clock() const { return Now.isValid() ? Now : QDateTime::currentDateTime(); }
    // The WinHelp compiler command of the settings: program and leading arguments; empty
    // when none is set up.
    QStringList CompilerCommand() const;
    // Lines of a project text blob as the WinHelp settings dialog stores it (UTF-16 text);
    // nothing for an empty text or a single "?".
    static QStringList BlobLines(const QByteArray &blob);

private:
    QString P(int n) const;
    void SetP(int n, const QString &value);
    QString Settings() const;
    int CodePage() const;
    void Status(const QString &text);
    bool WritePart(bool popup);
    void FindLastTopicHelpID();
    void AddMapLine(const QString &contextString, int helpId);
    // False when the region adds nothing (empty, or a non-scrolling one without content).
    bool AppendRegion(const QByteArray &blob, const QString &loadLabel, const QString &insertLabel, bool nonscroll, const QString &title,
                      int helpId, const QString &contextString, const QDateTime &modified, bool popup = false);
    void AppendMarker(const QString &text);
    bool Stop(const char *key, const QString &value);
    void Finish();

    TfrmCompile &m_dialog;
    Tdm &m_dm;
};

} // namespace qv
