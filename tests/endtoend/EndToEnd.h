#pragma once
// Reading compiled help as its readers read it: the outside programs (chmlib's extractor,
// LibreOffice, libzip), 8-bit lists decoded by their code page, and the checks every HTML
// page of an output must pass: no variable marker left, every internal address resolving
// to a file of the output, every picture present.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace qv::e2e {

struct ProgramRun {
    bool started = false, finished = false;
    int code = -1;
    QString output; // standard output and error together
};

// Runs program with its arguments in folder (no shell), with env's entries ("NAME=value")
// added to the environment; waits for it to end (ten minutes at most, for a stuck reader).
ProgramRun Run(const QString &program, const QStringList &arguments, const QString &folder = QString(),
               const QStringList &env = {});

// Bytes of an 8-bit file in the named code page ("CP1252", "CP1250"), through iconv.
QString Decode(const QByteArray &bytes, const char *codePage);

// One entry of an HTML Help sitemap (.hhc contents or .hhk index).
struct SitemapEntry {
    QString name;
    QStringList locals; // the files the entry opens (one or more)
    int level = 0;      // 0 for the outermost list
};
std::vector<SitemapEntry> SitemapEntries(const QString &text);

// The text between <title> and </title>, entities resolved.
// A page's bytes as text, in the character set the page declares (UTF-8 when it names none).
QString DecodePage(const QByteArray &bytes);
QString TitleOf(const QString &html);
// The page's words as a reader sees them: tags dropped, entities resolved, spaces folded.
QString VisibleText(const QString &html);
// Every variable marker ("[$Name]") in the text, compiler markers included.
QStringList MarkersIn(const QString &text);

// What the link checks of an output counted and found.
struct LinkCheck {
    int links = 0, pictures = 0;
    QStringList problems; // "page: what is wrong"
    void Merge(const LinkCheck &other);
};
// Every address of the page (href, src, the popup calls' files) that stays inside the output
// is looked up with exists, relative to the output's root folder; pageFolder is the page's
// own folder inside the output ("" at the root).
LinkCheck CheckAddresses(const QString &page, const QString &html, const QString &pageFolder,
                         const std::function<bool(const QString &relative)> &exists);

// The files of a zip archive by name, read with libzip; empty with *error set when it
// cannot be read.
std::map<QString, QByteArray> ReadZip(const QString &path, QString *error);

// A sample's descriptor ("[Section]" and "key = value" lines) as its sections' lines.
std::map<QString, QStringList> DescriptorSections(const QString &file);

// The program itself compiling project (in folder) to targets ("HtmlHelp", "PDF", ...),
// unattended, from an INI file that names the targets and the project and nothing else;
// home is its HOME, so that it reads settings files of its own.
ProgramRun CompileUnattended(const QString &program, const QString &folder, const QString &project,
                             const QStringList &targets, const QString &home);
// The file the unattended run names for target ("pdf: /path/Name.pdf"), or empty.
QString OutputOf(const ProgramRun &run, const QString &target);

// A PDF's text as pdftotext reads it, one entry per page (in reading order).
QStringList PdfPageTexts(const QString &pdf);
// What is wrong with a printed document's pages, as its reader sees them: the first page
// empty, a page without its number (numberFormat with "[PAGE_NO]" for the number; empty:
// not checked), a heading missing (each of headings must stand on a line of its own), an
// index letter heading ("- P -") that comes more than once.
QStringList PrintedPageProblems(const QStringList &pages, const QString &numberFormat, const QStringList &headings);
// A document (an RTF file) converted to PDF by LibreOffice into the folder out: the PDF
// file, or empty when LibreOffice made none.
QString ConvertToPdf(const QString &soffice, const QString &document, const QString &out, const QString &profile);

} // namespace qv::e2e
