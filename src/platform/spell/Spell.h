#pragma once
// The spelling component over Hunspell: the main dictionary of a language, the user's own
// word list, the words ignored for this run, suggestions, and the interactive check of a
// rich-text editor with its own dialog (see SpellDialogs.h).

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Hunspell;

namespace qv {

class RichViewEdit;
class RVEditorBase;

// The Hunspell dictionary of a UI language and the Debian package that ships it.
struct TSpellLanguage {
    QString Dictionary; // "en_US"
    QString Package;    // "hunspell-en-us"
};
// Languages without a dictionary of their own are checked in American English.
TSpellLanguage SpellLanguageOf(const QString &uiLanguage);
// Where dictionaries are looked for: a "dictionaries" folder beside the program, then
// Debian's hunspell folder.
QStringList DefaultDictionaryFolders();

// What the author chose in the check dialog.
enum class TSpellAnswer { Ignore, IgnoreAll, Add, Change, ChangeAll, Cancel };
// One question of the check: the word, its line of text, suggestions; the dialog (or a
// test) answers and may give the replacement.
struct TSpellQuestion {
    QString Word;
    QString Context;
    QStringList Suggestions;
    QString Replacement; // set for Change
};
using TSpellQuestionHandler = std::function<TSpellAnswer(TSpellQuestion &question)>;

class RVAddictSpell3 {
public:
    // The closing message after a check (the values the system stores).
    enum TEndMessage { emNever = 0, emAlways = 1, emExceptCancel = 2 };

    RVAddictSpell3();
    ~RVAddictSpell3();
    RVAddictSpell3(const RVAddictSpell3 &) = delete;
    RVAddictSpell3 &operator=(const RVAddictSpell3 &) = delete;

    // Opens the dictionary (code "de_DE") from the first folder that has its .aff and .dic.
    // False with a message naming the package when none has it; the previous one stays.
    bool LoadDictionary(const TSpellLanguage &language, QString &error,
                        const QStringList &folders = DefaultDictionaryFolders());
    bool Loaded() const { return m_hunspell != nullptr; }
    QString DictionaryCode() const { return m_code; }

    // The user dictionary: one word a line, UTF-8. Loading a missing file gives an empty list.
    void SetUserDictionaryFile(const QString &file);
    QString UserDictionaryFile() const { return m_userFile; }
    QStringList UserWords() const { return m_userWords; }

    // Words of no letters (numbers) always pass; so does everything while no dictionary is open.
    bool WordAcceptable(const QString &word) const;
    QStringList Suggestions(const QString &word) const;
    // Adds to the user dictionary and its file (written through a temporary file); false
    // when the file cannot be written (the word is still accepted for this run).
    bool AddToUserDictionary(const QString &word);
    // Ignored until the program ends.
    void AddToIgnoreList(const QString &word);
    bool IsIgnored(const QString &word) const { return m_ignored.contains(word); }

    // The interactive check of an editor: every misspelled word of its text, in order,
    // is put to the question handler (the dialog by default). Mode 2 checks the innermost
    // editor (the cell holding the caret), mode 3 the whole document; both from the start.
    void CheckRichViewEdit(RichViewEdit &editor, int checkMode);
    // Set when the author cancelled the last check.
    bool UserCancelled() const { return m_cancelled; }
    // A run over several pages starts uncancelled whatever the last check ended with.
    void ClearCancelled() { m_cancelled = false; }
    TEndMessage EndMessage = emExceptCancel;
    // The dialog of CheckRichViewEdit; a test may put its own.
    TSpellQuestionHandler OnQuestion;
    // The closing message's caption and text.
    QString EndCaption = QStringLiteral("Spell Check");
    QString EndText = QStringLiteral("The spelling check is complete.");

    // Counts calls into Hunspell's own spell test (for the benchmark's ratio).
    long long EngineCalls() const { return m_engineCalls; }

private:
    bool EngineAccepts(const QString &word) const;
    QByteArray Encode(const QString &word, bool &ok) const;
    QString Decode(const std::string &text) const;
    // Checks one scope's text items; false when the author cancelled.
    bool CheckScope(RichViewEdit &editor, RVEditorBase &scope, QHash<QString, QString> &changeAll);

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_code;
    QByteArray m_encoding;
    bool m_utf8 = true;
    QString m_userFile;
    QStringList m_userWords;          // in the file's order, for writing it back
    QSet<QString> m_userWordSet;      // the same words, for the look-ups
    QSet<QString> m_ignored;
    // Answers already given by the engine; emptied when the word lists change.
    mutable QHash<QString, bool> m_known;
    mutable long long m_engineCalls = 0;
    bool m_cancelled = false;
};

// The program's one spelling component (the main window's), for the other windows that
// check spelling with it; null until it is made.
RVAddictSpell3 *SharedSpellChecker();
void SetSharedSpellChecker(RVAddictSpell3 *spell);

} // namespace qv
