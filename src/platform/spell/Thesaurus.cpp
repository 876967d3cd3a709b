// The thesaurus over MyThes.

#include "platform/spell/Thesaurus.h"

#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/spell/SpellDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <mythes.hxx>

namespace qv {

// Finds synonyms for a word in a MyThes index and data file pair. ThesaurusLanguageOf names the
// pair for a UI language, FindData looks for it on disk, and SetFilename opens it and notes its
// encoding, which LookUp needs to turn words into bytes and the results back into text.
// ShowThesaurus runs the dialog on the same object and puts the chosen word into the editor. Until
// SetFilename has opened a pair, LookUp returns an empty list.
TThesaurusLanguage ThesaurusLanguageOf(const QString &uiLanguage)
{
    static const struct {
        const char *language, *data, *package;
    } kLanguages[] = {
        {"German", "th_de_DE_v2", "mythes-de"}, {"Spanish", "th_es_ES_v2", "mythes-es"},
        {"Italian", "th_it_IT_v2", "mythes-it"}, {"French", "th_fr_FR_v2", "mythes-fr"},
        {"Polish", "th_pl_PL_v2", "mythes-pl"}, {"Hungarian", "th_hu_HU_v2", "mythes-hu"},
    };
    for (const auto &l : kLanguages)
        if (uiLanguage.compare(QLatin1String(l.language), Qt::CaseInsensitive) == 0)
            return {QLatin1String(l.data), QLatin1String(l.package)};
    // A language outside the table, or an empty name, gets the English data.
    return {QStringLiteral("th_en_US_v2"), QStringLiteral("mythes-en-us")};
}

// Defined here because the header only forward-declares MyThes, and destroying the unique_ptr
// needs the complete type.
TRVThesaurus3::TRVThesaurus3() = default;
TRVThesaurus3::~TRVThesaurus3() = default;

QString TRVThesaurus3::FindData(const TThesaurusLanguage &language, const QString &appDir)
{
    for (const QString &folder : {appDir, QStringLiteral("/usr/share/mythes")}) {
        if (folder.isEmpty())
            continue;
        const QString idx = folder + u'/' + language.Data + QStringLiteral(".idx");
        // Both files must exist for a folder to count. A hit in appDir comes back with the
        // placeholder, which SetFilename expands to the application's directory, so appDir has to
        // be that directory for the name to open.
        if (QFileInfo::exists(idx) && QFileInfo::exists(folder + u'/' + language.Data + QStringLiteral(".dat")))
            return folder == appDir ? QStringLiteral("%AppDir%/") + language.Data + QStringLiteral(".idx") : idx;
    }
    return {};
}

void TRVThesaurus3::SetFilename(const QString &indexFile)
{
    // The old data is dropped first, so a missing file leaves nothing loaded. m_file keeps the
    // name even then; Loaded() tells whether data is open.
    m_thes.reset();
    m_file = indexFile;
    QString idx = indexFile;
    idx.replace(QStringLiteral("%AppDir%"), QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
    if (idx.isEmpty() || !QFileInfo::exists(idx))
        return;
    QString dat = idx;
    dat.replace(QRegularExpression(QStringLiteral("\\.idx$")), QStringLiteral(".dat"));
    if (!QFileInfo::exists(dat))
        return;
    m_thes = std::make_unique<MyThes>(QFile::encodeName(idx).constData(), QFile::encodeName(dat).constData());
    const char *enc = m_thes->get_th_encoding();
    m_encoding = enc ? QByteArray(enc) : QByteArray("UTF-8");
    // Puts in the hyphen of the usual charset name: "ISO8859-1" becomes "ISO-8859-1".
    if (m_encoding.startsWith("ISO8859"))
        m_encoding.insert(3, '-');
}

QList<TThesaurusMeaning> TRVThesaurus3::LookUp(const QString &word) const
{
    QList<TThesaurusMeaning> out;
    if (!m_thes || word.trimmed().isEmpty())
        return out;
    const bool utf8 = m_encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
    auto encode = [&](const QString &s) {
        if (utf8)
            return s.toUtf8();
        QStringEncoder e(m_encoding.constData());
        return e.isValid() ? QByteArray(e(s)) : s.toLatin1();
    };
    auto decode = [&](const char *s) {
        if (utf8)
            return QString::fromUtf8(s);
        QStringDecoder d(m_encoding.constData());
        return d.isValid() ? QString(d(QByteArray(s))) : QString::fromLatin1(s);
    };
    // The index holds lower-case entries; a capitalised word still finds them.
    for (const QString &form : {word.trimmed(), word.trimmed().toLower()}) {
        const QByteArray b = encode(form);
        mentry *meanings = nullptr;
        const int n = m_thes->Lookup(b.constData(), int(b.size()), &meanings);
        for (int i = 0; i < n; ++i) {
            TThesaurusMeaning m;
            m.Definition = decode(meanings[i].defn);
            for (int k = 0; k < meanings[i].count; ++k)
                m.Synonyms << decode(meanings[i].psyns[k]);
            out << m;
        }
        // MyThes allocated the array and frees it by the same count; the texts were copied into
        // QStrings above.
        if (meanings)
            m_thes->CleanUpAfterLookup(&meanings, n);
        // The lower-case form is tried only when the typed one gave nothing, so no meaning is
        // listed twice.
        if (!out.isEmpty())
            break;
    }
    return out;
}

void TRVThesaurus3::ShowThesaurus(RichViewEdit &editor)
{
    RVEditorBase &scope = editor.InnermostEditor();
    QString word = scope.GetSelText();
    if (word.isEmpty()) {
        // The word around the caret becomes the selection, so the choice replaces it.
        const int item = scope.GetCurrentItemNo();
        if (item >= 0 && scope.GetItemStyle(item) >= 0) {
            const QString text = scope.GetItemText(item);
            const int offs = scope.GetOffsetInCurrentItem();
            // Both ends start at the caret and move out over letters. With "big house" and the
            // caret at 6, a stops at 4 and b at 9, giving "house"; between two non-letters they
            // stay equal and the word stays empty.
            int a = offs, b = offs;
            while (a > 0 && text[a - 1].isLetter())
                --a;
            while (b < text.size() && text[b].isLetter())
                ++b;
            if (b > a) {
                scope.SetSelectionBounds(item, a, item, b);
                word = text.mid(a, b - a);
            }
        }
    }
    TThesaurusDialog dialog(&editor);
    dialog.LookUp(*this, word);
    if (ShowModal(dialog) == mrOk && !dialog.Replacement().isEmpty())
        editor.InsertText(dialog.Replacement());
}

} // namespace qv
