#pragma once
// The state of one web-site compile, shared by its steps: the driver (qv_WebsiteCompile.cpp),
// the templates and contents data (qv_WebsiteTemplates.cpp), the keywords page
// (qv_WebsiteKeywords.cpp), the search script (qv_WebsiteSearch.cpp) and the flyover theme
// and bullet images (qv_WebsiteFlyover.cpp).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

class DataSet;
class TDataHost;
class THtmlText;
class TIniSettings;
class TfrmCompile;
class Tdm;

struct TWebsiteRun {
    explicit TWebsiteRun(TfrmCompile &dialog);
    TfrmCompile &Dialog;
    Tdm &dm;
    TDataHost &MainWindow;
    TIniSettings *kx = nullptr;

    bool Tr = false, AppleMac = false, QuickCompile = false, FullTextSearch = false;
    QString OutDir, TplDir, Ext, HomePage;
    // The header text of the two search pages (empty when the blob held none).
    QString HeaderText;
    // Template files are read, and the files not written as UTF-8 are written, in this code page.
    int CodePage = 1252;

    QString P(int n) const;
    void SetP(int n, const QString &value) const;
    // A field of the project's Website row (colours, fonts, sizes and images come from there
    // in translation mode too).
    QString Web(const char16_t *field) const;
    bool WebFlag(const char16_t *field) const;
    void Status(const QString &text) const;
    QString TplFile(const QString &name) const { return TplDir + QLatin1Char('/') + name; }
    QString OutFile(const QString &name) const { return OutDir + QLatin1Char('/') + name; }
};

// ---- Marker rule and the written forms ----
// A template as ANSI text in the work buffer; false when it cannot be read.
bool LoadTemplate(const TWebsiteRun &run, const QString &path, THtmlText &text);
// Finds the marker from the position and puts value in its place (the position moves behind
// the value); nothing changes when the marker is not there. True when it was replaced.
bool PutMarker(THtmlText &text, const QString &marker, const QString &value);
// The buffer as written: UTF-8 behind EF BB BF, or the ANSI bytes themselves (Apple Mac
// support on, or a file always written in the ANSI code page).
void SaveAnsi(const QString &path, const QByteArray &bytes);
void SaveEncoded(const TWebsiteRun &run, const QString &path, const THtmlText &text);
// A byte copy with the source's file times; false when the source is missing (no message).
bool CopyWebFile(const QString &from, const QString &to);

// ---- The template steps (qv_WebsiteTemplates.cpp) ----
QString PointSizeToEm(const QString &size);
// The plain text of the project variable (translated in translation mode), else def.
QString WebsiteVariableText(TWebsiteRun &run, const QString &marker, const QString &def);
// The body tag of a generated page from its three Website fields; a chosen image is copied
// from the templates' image folder.
QString WebsiteBodyTag(TWebsiteRun &run, const char16_t *useImage, const char16_t *image, const char16_t *colour);
// The style put in place of "</head>".
QString WebsitePageStyle(const QString &size, const QString &font, const QString &colour);
// The header text of a Project / TranslatedProject HtmlHeader blob (UTF-16 text).
QString HtmlHeaderTextOfBlob(const QByteArray &blob, int codePage);
void FillSearchPages(TWebsiteRun &run);
void FillTocParas(TWebsiteRun &run);
void FillDisplayToc(TWebsiteRun &run);
// The contents data file's lines.
QStringList BuildTocTab(TWebsiteRun &run);
void SaveTocTab(TWebsiteRun &run, const QString &path);

// ---- Keywords page, search script (qv_WebsiteKeywords.cpp, qv_WebsiteSearch.cpp) ----
bool SaveWebsiteIndex(TWebsiteRun &run, const QString &fileName);
bool SaveTrWebsiteIndex(TWebsiteRun &run, const QString &fileName);
void PrepareWebsiteSearch(TWebsiteRun &run);
void FinishWebsiteSearch(TWebsiteRun &run, const QString &fileName);
// The engine part of the script, with the weights, rank texts and no-match text of the run.
QString WebsiteSearchEngine(TWebsiteRun &run);

} // namespace qv
