#pragma once
// The pages of an HTML Help import: the pictures of a compiled file copied into the project's
// images folder, the HTML file of each page found and turned into the page documents of its
// two regions (this program's own pages carry a marked non-scrolling header), and every
// picture the HTML reader asks for copied into the images folder under a name of its own.

#include "common/qv_HtmlCleanup.h"
#include "import/qv_HhcReader.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

class RichViewEdit;

// Our compiled help files open a popup through a script call naming the popup's page inside the
// help file ("Name.chm::/page.html"); the popup comes back as a page of its own, so each such
// link of the HTML goes to that page's file instead.
QString PopupCallsAsPageLinks(const QString &html);

// Copies the picture into the images folder under its own name in lower case; a name that is
// taken there by other bytes gets the first free "name<n>.ext" (n = 1, 2 ...), while equal
// bytes reuse the file. The copy's path; empty when it could not be made, with *error saying why.
QString CopyPictureIntoImages(const QString &file, const QString &imagesFolder, QString *error = nullptr);

// Generators mark a section by the id of its element (<section id="...">, <dt id="...">,
// <a id="...">); the page keeps an anchor of the editor's kind for each id named in anchors
// (an <a name> put in the element's first line of text). Other ids stay as they are.
QString NamedAnchorsForIds(const QString &html, const QStringList &anchors);

// One page file read for the editors.
struct THtmlHelpPage {
    bool Exists = false;
    QByteArray Scroll;          // RVF of the scrolling region (empty when the file is missing)
    RVDocument ScrollDocument;  // the conversion Scroll was saved from
    QByteArray Nonscroll;       // RVF of the non-scrolling region; empty without one
    bool HasNonscroll = false;
    bool HasText = false;       // the cleaned HTML is not empty
    QString Background;         // the images-folder copy of the page's background picture
};

class THtmlHelpPageImport {
public:
    // importedImages: the window's list of the current page's pictures (emptied per page).
    THtmlHelpPageImport(const THtmlHelpSource &source, QString imagesFolder, QStringList &importedImages);

    std::function<void(const QString &)> Status;
    HtmlImportLists Lists; // kept for the whole run
    // What the run could not do (a page not read in, the page walk stopped), in words for the
    // author, told with the import's other problems.
    QStringList Problems;
    // Problems, with one line for the pictures that could not be copied.
    QStringList ProblemsToTell() const;

    // The project file's folder, or the unpack folder of a compiled file (no trailing "/").
    QString BaseFolder() const;

    // Every picture among the unpacked files, under its name in lower case, unless a file of
    // that name is there already.
    void CopyAllImagesNow();

    // The page's file: the row's Filename, else the first listed file named like the context
    // string (extension aside, any case); empty for none.
    QString PageFile(const QString &filename, const QString &contextString) const;
    // A name without folder is tried in the base folder; the path as it stands otherwise.
    QString ResolvePageFile(const QString &file) const;

    // Reads and converts the page file (the global ImportSourceFile is set to it); anchors:
    // the sections the contents open the page at (see NamedAnchorsForIds).
    THtmlHelpPage ReadPage(const QString &file, const QStringList &anchors = {});
    // Whether the page file lies inside the base folder (links and ".." resolved): a file of
    // a received project must not bring the importer's own files into the help.
    bool Contains(const QString &file) const;
    // The anchors of each page (context string -> anchors) and the entries refused because
    // their file lies outside the source folder ("title: file"), for the author.
    QHash<QString, QStringList> AnchorsOfPage;
    QStringList Refused;

    // The page's scrolling region into the editor: cleared, loaded, formatted, marked changed,
    // the alignment markers applied. When that fails (logged with the page's file), the
    // conversion goes through the file "~temp.rv" in tempFolder instead, and the editor is left
    // empty when that fails too. False when the first load failed.
    static bool LoadScrollRegion(RichViewEdit &editor, const THtmlHelpPage &page, const QString &file,
                                 const QString &tempFolder);

    // The picture for an <img> of the page being read: copied into the images folder and
    // listed in importedImages; the red "?!" placeholder when it cannot be found, read, or
    // lies outside the unpack folder of a compiled file.
    RVPicture ImageRequired(const QString &src, int width, int height);
    static RVPicture Placeholder(int width, int height);

private:
    QByteArray ConvertHtml(const QString &html, RVDocument *converted = nullptr);

    const THtmlHelpSource &m_source;
    QString m_images;
    QStringList &m_imported;
    QString m_basePath; // the page's folder: relative picture sources start there
    QString m_background; // the background picture's copy of the conversion last run
    void PictureNotCopied(const QString &name, const QString &error);
    QStringList m_picturesNotCopied; // their names in lower case, each once
    QString m_firstPictureError;
};

} // namespace qv
