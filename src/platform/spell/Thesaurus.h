#pragma once
// The thesaurus over MyThes data (an index and a data file, as Debian's mythes packages
// install them).

#include <QString>
#include <QStringList>
#include <memory>

class MyThes;

namespace qv {

class RichViewEdit;

struct TThesaurusMeaning {
    QString Definition; // "(noun)|sense"
    QStringList Synonyms;
};

// The MyThes data of a UI language and the Debian package that ships it.
struct TThesaurusLanguage {
    QString Data;    // "th_en_US_v2"
    QString Package; // "mythes-en-us"
};
TThesaurusLanguage ThesaurusLanguageOf(const QString &uiLanguage);

class TRVThesaurus3 {
public:
    TRVThesaurus3();
    ~TRVThesaurus3();
    TRVThesaurus3(const TRVThesaurus3 &) = delete;
    TRVThesaurus3 &operator=(const TRVThesaurus3 &) = delete;

    // The data's index file (".idx"; the ".dat" lies beside it); empty closes it.
    void SetFilename(const QString &indexFile);
    QString Filename() const { return m_file; }
    bool Loaded() const { return m_thes != nullptr; }
    // The first of the folders holding the language's data, with "%AppDir%" standing for
    // appDir; empty when none has it.
    static QString FindData(const TThesaurusLanguage &language, const QString &appDir);

    QList<TThesaurusMeaning> LookUp(const QString &word) const;

    // Opens the thesaurus dialog on the selected word (or the word at the caret) of the
    // editor; the word chosen replaces it. Without data the dialog opens empty.
    void ShowThesaurus(RichViewEdit &editor);

private:
    std::unique_ptr<MyThes> m_thes;
    QString m_file;
    QByteArray m_encoding;
};

} // namespace qv
