#pragma once
// A long run that writes in steps (a translation set imported section by section, a translator
// package, an imported help file) leaves a marker beside the program's settings while it runs.
// A run that ends, well or with an error it reported, removes its marker; a run cut short by a
// kill, a crash or a power cut leaves it, and the next start names that run and says what to do.

#include <QString>
#include <QStringList>

namespace qv {

class TRunMarker {
public:
    // textKey: a UI text whose "%s" is filled with `subject` (the project, language or file)
    // when the run is named at a later start.
    TRunMarker(const QString &textKey, const QString &subject);
    ~TRunMarker();
    TRunMarker(const TRunMarker &) = delete;
    TRunMarker &operator=(const TRunMarker &) = delete;

    // The runs of programs no longer running that did not finish, each as the text that names
    // it in the current language; their markers are removed.
    static QStringList TakeUnfinished();
    // The folder the markers are kept in (the settings folder; tests point it elsewhere).
    static QString Folder();

private:
    QString m_file;
};

} // namespace qv
