#pragma once
// The spelling pack's own dialogs: the check dialog (the word in its line, suggestions and
// the answers) and the thesaurus (meanings and synonyms of a word). Both run through the
// modal runner, so tests answer them.

#include "platform/spell/Spell.h"
#include "platform/spell/Thesaurus.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace qv {

class TSpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSpellCheckDialog(QWidget *parent = nullptr);
    // Shows the question; the answer is read back after the dialog closes.
    void SetQuestion(const TSpellQuestion &question);
    TSpellAnswer Answer() const { return m_answer; }
    QString Replacement() const;

    QTextEdit *memContext = nullptr;      // the line, the word marked
    QLineEdit *fldChangeTo = nullptr;
    QListWidget *lstSuggestions = nullptr;
    QPushButton *btnIgnore = nullptr, *btnIgnoreAll = nullptr, *btnAdd = nullptr, *btnChange = nullptr,
                *btnChangeAll = nullptr, *btnCancel = nullptr;

    // Closes with an answer (the buttons call it; so may a test).
    void Choose(TSpellAnswer answer);

private:
    TSpellAnswer m_answer = TSpellAnswer::Cancel;
};

class TThesaurusDialog : public QDialog {
    Q_OBJECT
public:
    explicit TThesaurusDialog(QWidget *parent = nullptr);
    // Looks the word up and lists its meanings; the first meaning's synonyms show.
    void LookUp(TRVThesaurus3 &thesaurus, const QString &word);
    QString Replacement() const;

    QLineEdit *fldWord = nullptr, *fldReplaceWith = nullptr;
    QListWidget *lstMeanings = nullptr, *lstSynonyms = nullptr;
    QLabel *labNoData = nullptr;
    QPushButton *btnLookUp = nullptr, *btnReplace = nullptr, *btnCancel = nullptr;

private:
    QList<TThesaurusMeaning> m_meanings;
    TRVThesaurus3 *m_thesaurus = nullptr;
};

} // namespace qv
