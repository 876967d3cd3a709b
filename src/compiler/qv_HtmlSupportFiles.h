#pragma once
// The files an HTML output needs besides its pages: scripts and styles from the program's
// Templates folder, the browse-button and expandable-paragraph images, the background
// image, the web site's home page and blank page, and the redirect page of a master
// project. Every routine takes its folders and values explicitly; names from project data
// are joined inside their folder, and a name that would leave it is logged and skipped.

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// Copies source to destination; with onlyWhenMissing an existing destination stays.
// A missing source copies nothing. True when the destination was written.
bool CopySupportFile(const QString &source, const QString &destination, bool onlyWhenMissing);
// folder/name when name stays inside folder; empty (and a log line naming what) otherwise.
QString JoinInside(const QString &folder, const QString &name, const QString &what);

// Browse button images. P/SetP are the project properties 54 and 55; the values become
// full paths and are stored when they change. Copies each image into the output's images
// (web: imagesFolder of the web folder; HH and wx: the shared images) when missing.
// Returns the two file names (left, right); zipList gets the book's two fixed entries.
struct TBrowseImages {
    QString LeftPath, RightPath;
    QString LeftName() const;
    QString RightName() const;
};
TBrowseImages SetupBrowseImages(const QString &templatesFolder, const std::function<QString(int)> &P,
                                const std::function<void(int, const QString &)> &SetP, const QString &copyToFolder,
                                QStringList *zipList);

// The web home page's placeholders, each replaced at its first occurrence.
struct THomePageInputs {
    QString TopSectionHeight, Width, Title, Ext;
    bool FrameBorder = false, UseContentsImage = false, UseIndexImage = false, EnableSSL = false;
    QString ContentPage; // the start page's file, "about:blank" or empty
    QString StartName;   // what "Top" after "var IndexPageToLoad = " becomes
};
// The author's values go in escaped: the title as HTML character codes, the attributes as HTML,
// the start name as the inside of a JavaScript string.
QString UpdateHomePageText(QString text, const THomePageInputs &in);
// Backslashes doubled and double quotes escaped, line breaks removed: the text as the inside
// of a JavaScript string in double quotes.
QString JsString(QString text);
// Loads, updates and saves the home page (a missing file becomes an empty one); writes
// "QVBlank.html" when SSL is ticked.
bool UpdateWebHomePage(const QString &webFolder, const QString &homePageName, const THomePageInputs &in);
bool WriteBlankPage(const QString &webFolder);
// The page a master project's caller addresses with "#" and a slave topic's address.
bool WriteRedirectPage(const QString &folder, const QString &name);
// The first `var HighlightColor="yellow";` gets the author's colour.
QString SetHighlightColor(QString script, const QString &color);

// Copies the images named by properties 21 and 22 from the template images when missing.
void CopyExpandImages(const QString &templatesFolder, const QString &outputImages, const QString &hiddenImage,
                      const QString &visibleImage);
// Property 10 from the shared images into the output's images, overwriting.
bool CopyBackgroundImage(const QString &sharedImages, const QString &outputImages, const QString &name);

} // namespace qv
