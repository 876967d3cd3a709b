// The Hunspell side of the spelling component: dictionaries, the user's word list and the
// ignore list.

#include "platform/spell/Spell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/system/CheckedFile.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringTokenizer>

#include <hunspell.hxx>

namespace qv {

TSpellLanguage SpellLanguageOf(const QString &uiLanguage)
{
    static const struct {
        const char *language, *dictionary, *package;
    } kLanguages[] = {
        {"German", "de_DE", "hunspell-de-de"},  {"Spanish", "es_ES", "hunspell-es"},
        {"Italian", "it_IT", "hunspell-it"},    {"French", "fr_FR", "hunspell-fr"},
        {"Polish", "pl_PL", "hunspell-pl"},     {"Hungarian", "hu_HU", "hunspell-hu"},
    };
    for (const auto &l : kLanguages)
        if (uiLanguage.compare(QLatin1String(l.language), Qt::CaseInsensitive) == 0)
            return {QLatin1String(l.dictionary), QLatin1String(l.package)};
    return {QStringLiteral("en_US"), QStringLiteral("hunspell-en-us")};
}

QStringList DefaultDictionaryFolders()
{
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/dictionaries");
    folders << QStringLiteral("/usr/share/hunspell");
    return folders;
}

namespace {
RVAddictSpell3 *g_shared = nullptr;
} // namespace

RVAddictSpell3 *SharedSpellChecker()
{
    return g_shared;
}

void SetSharedSpellChecker(RVAddictSpell3 *spell)
{
    g_shared = spell;
}

RVAddictSpell3::RVAddictSpell3() = default;
RVAddictSpell3::~RVAddictSpell3()
{
    if (g_shared == this)
        g_shared = nullptr;
}

bool RVAddictSpell3::LoadDictionary(const TSpellLanguage &language, QString &error, const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString aff = folder + u'/' + language.Dictionary + QStringLiteral(".aff");
        const QString dic = folder + u'/' + language.Dictionary + QStringLiteral(".dic");
        if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
            continue;
        auto engine = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
        m_encoding = QByteArray::fromStdString(engine->get_dict_encoding());
        // Hunspell names ISO code pages "ISO8859-2"; the converters know "ISO-8859-2".
        if (m_encoding.startsWith("ISO8859"))
            m_encoding.insert(3, '-');
        m_utf8 = m_encoding.isEmpty() || m_encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
        m_hunspell = std::move(engine);
        m_code = language.Dictionary;
        m_known.clear();
        for (const QString &w : std::as_const(m_userWords)) {
            bool ok = true;
            const QByteArray b = Encode(w, ok);
            if (ok)
                m_hunspell->add(b.toStdString());
        }
        return true;
    }
    error = QStringLiteral("The spelling dictionary \"%1\" is not installed. Install the package %2 to check spelling.")
                .arg(language.Dictionary, language.Package);
    return false;
}

void RVAddictSpell3::SetUserDictionaryFile(const QString &file)
{
    m_userFile = file;
    m_userWords.clear();
    m_userWordSet.clear();
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        // One read and one pass: a list of many thousand words is read at every start.
        QString text = QString::fromUtf8(f.readAll());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        for (const QStringView line : QStringTokenizer(text, u'\n')) {
            const QStringView w = line.trimmed();
            if (w.isEmpty())
                continue;
            const QString word = w.toString();
            if (m_userWordSet.contains(word))
                continue;
            m_userWordSet.insert(word);
            m_userWords << word;
        }
    }
    if (m_hunspell)
        for (const QString &w : std::as_const(m_userWords)) {
            bool ok = true;
            const QByteArray b = Encode(w, ok);
            if (ok)
                m_hunspell->add(b.toStdString());
        }
    m_known.clear();
}

QByteArray RVAddictSpell3::Encode(const QString &word, bool &ok) const
{
    ok = true;
    if (m_utf8)
        return word.toUtf8();
    QStringEncoder enc(m_encoding.constData());
    if (!enc.isValid()) {
        ok = false;
        return {};
    }
    QByteArray out = enc(word);
    ok = !enc.hasError();
    return out;
}

QString RVAddictSpell3::Decode(const std::string &text) const
{
    const QByteArray b = QByteArray::fromStdString(text);
    if (m_utf8)
        return QString::fromUtf8(b);
    QStringDecoder dec(m_encoding.constData());
    return dec.isValid() ? QString(dec(b)) : QString::fromLatin1(b);
}

bool RVAddictSpell3::EngineAccepts(const QString &word) const
{
    bool ok = true;
    const QByteArray b = Encode(word, ok);
    if (!ok)
        return false; // a letter the dictionary's code page lacks cannot be one of its words
    ++m_engineCalls;
    return m_hunspell->spell(b.toStdString());
}

bool RVAddictSpell3::WordAcceptable(const QString &word) const
{
    if (!m_hunspell || word.isEmpty())
        return true;
    bool letters = false;
    for (QChar c : word)
        if (c.isLetter()) {
            letters = true;
            break;
        }
    if (!letters || m_ignored.contains(word) || m_userWordSet.contains(word))
        return true;
    auto it = m_known.constFind(word);
    if (it != m_known.constEnd())
        return it.value();
    const bool accepted = EngineAccepts(word);
    m_known.insert(word, accepted);
    return accepted;
}

QStringList RVAddictSpell3::Suggestions(const QString &word) const
{
    QStringList out;
    if (!m_hunspell)
        return out;
    bool ok = true;
    const QByteArray b = Encode(word, ok);
    if (!ok)
        return out;
    for (const std::string &s : m_hunspell->suggest(b.toStdString()))
        out << Decode(s);
    return out;
}

bool RVAddictSpell3::AddToUserDictionary(const QString &word)
{
    if (word.isEmpty())
        return true;
    if (!m_userWordSet.contains(word)) {
        m_userWordSet.insert(word);
        m_userWords << word;
    }
    if (m_hunspell) {
        bool ok = true;
        const QByteArray b = Encode(word, ok);
        if (ok)
            m_hunspell->add(b.toStdString());
    }
    m_known.remove(word);
    if (m_userFile.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(m_userFile).absolutePath());
    CheckedFile f(m_userFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((m_userWords.join(u'\n') + u'\n').toUtf8());
    return f.commit();
}

void RVAddictSpell3::AddToIgnoreList(const QString &word)
{
    if (!word.isEmpty())
        m_ignored.insert(word);
}

} // namespace qv
