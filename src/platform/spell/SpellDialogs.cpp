// The check and thesaurus dialogs.

#include "platform/spell/SpellDialogs.h"

#include <QCoreApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace qv {

namespace {
// The dialogs' captions go through the application's translators (context "qv"), so that
// the program shows them in the author's language.
QString Caption(const char *english) { return QCoreApplication::translate("qv", english); }
} // namespace

namespace {
QPushButton *Button(QWidget *parent, QBoxLayout *box, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    box->addWidget(b);
    return b;
}
} // namespace

TSpellCheckDialog::TSpellCheckDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSpellCheckDialog"));
    setWindowTitle(Caption("Spell Check"));
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(Caption("Not in dictionary:"), this));
    memContext = new QTextEdit(this);
    memContext->setObjectName(QStringLiteral("memContext"));
    memContext->setReadOnly(true);
    memContext->setMaximumHeight(80);
    left->addWidget(memContext);
    left->addWidget(new QLabel(Caption("Change to:"), this));
    fldChangeTo = new QLineEdit(this);
    fldChangeTo->setObjectName(QStringLiteral("fldChangeTo"));
    left->addWidget(fldChangeTo);
    left->addWidget(new QLabel(Caption("Suggestions:"), this));
    lstSuggestions = new QListWidget(this);
    lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    left->addWidget(lstSuggestions);
    main->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    btnIgnore = Button(this, right, "btnIgnore", Caption("&Ignore"));
    btnIgnoreAll = Button(this, right, "btnIgnoreAll", Caption("I&gnore All"));
    btnAdd = Button(this, right, "btnAdd", Caption("&Add"));
    btnChange = Button(this, right, "btnChange", Caption("&Change"));
    btnChangeAll = Button(this, right, "btnChangeAll", Caption("Change A&ll"));
    right->addStretch();
    btnCancel = Button(this, right, "btnCancel", Caption("Cancel"));
    main->addLayout(right);
    connect(lstSuggestions, &QListWidget::currentTextChanged, fldChangeTo, &QLineEdit::setText);
    connect(lstSuggestions, &QListWidget::itemDoubleClicked, this, [this] { Choose(TSpellAnswer::Change); });
    connect(btnIgnore, &QPushButton::clicked, this, [this] { Choose(TSpellAnswer::Ignore); });
    connect(btnIgnoreAll, &QPushButton::clicked, this, [this] { Choose(TSpellAnswer::IgnoreAll); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { Choose(TSpellAnswer::Add); });
    connect(btnChange, &QPushButton::clicked, this, [this] { Choose(TSpellAnswer::Change); });
    connect(btnChangeAll, &QPushButton::clicked, this, [this] { Choose(TSpellAnswer::ChangeAll); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Choose(TSpellAnswer::Cancel); });
    btnChange->setDefault(true);
}

void TSpellCheckDialog::SetQuestion(const TSpellQuestion &question)
{
    const int at = question.Context.indexOf(question.Word);
    if (at >= 0)
        memContext->setHtml(question.Context.left(at).toHtmlEscaped() + QStringLiteral("<b><font color=\"red\">") +
                            question.Word.toHtmlEscaped() + QStringLiteral("</font></b>") +
                            question.Context.mid(at + question.Word.size()).toHtmlEscaped());
    else
        memContext->setPlainText(question.Context);
    lstSuggestions->clear();
    lstSuggestions->addItems(question.Suggestions);
    if (!question.Suggestions.isEmpty())
        lstSuggestions->setCurrentRow(0);
    else
        fldChangeTo->setText(question.Word);
}

QString TSpellCheckDialog::Replacement() const
{
    return fldChangeTo->text();
}

void TSpellCheckDialog::Choose(TSpellAnswer answer)
{
    m_answer = answer;
    done(answer == TSpellAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
}

TThesaurusDialog::TThesaurusDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TThesaurusDialog"));
    setWindowTitle(Caption("Thesaurus"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(Caption("Looked up:"), this));
    fldWord = new QLineEdit(this);
    fldWord->setObjectName(QStringLiteral("fldWord"));
    top->addWidget(fldWord, 1);
    btnLookUp = Button(this, top, "btnLookUp", Caption("&Look Up"));
    main->addLayout(top);
    labNoData = new QLabel(Caption("No thesaurus data is installed."), this);
    labNoData->setObjectName(QStringLiteral("labNoData"));
    main->addWidget(labNoData);
    auto *lists = new QHBoxLayout;
    lstMeanings = new QListWidget(this);
    lstMeanings->setObjectName(QStringLiteral("lstMeanings"));
    lstSynonyms = new QListWidget(this);
    lstSynonyms->setObjectName(QStringLiteral("lstSynonyms"));
    lists->addWidget(lstMeanings);
    lists->addWidget(lstSynonyms);
    main->addLayout(lists, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(Caption("Replace with:"), this));
    fldReplaceWith = new QLineEdit(this);
    fldReplaceWith->setObjectName(QStringLiteral("fldReplaceWith"));
    bottom->addWidget(fldReplaceWith, 1);
    btnReplace = Button(this, bottom, "btnReplace", Caption("&Replace"));
    btnCancel = Button(this, bottom, "btnCancel", Caption("Cancel"));
    main->addLayout(bottom);
    connect(lstMeanings, &QListWidget::currentRowChanged, this, [this](int row) {
        lstSynonyms->clear();
        if (row >= 0 && row < m_meanings.size())
            lstSynonyms->addItems(m_meanings[row].Synonyms);
    });
    connect(lstSynonyms, &QListWidget::currentTextChanged, fldReplaceWith, [this](const QString &s) {
        // A synonym's "(generic term)" note is not part of the word.
        QString w = s;
        const int note = w.indexOf(QLatin1String(" ("));
        fldReplaceWith->setText(note > 0 ? w.left(note) : w);
    });
    connect(btnLookUp, &QPushButton::clicked, this, [this] {
        if (m_thesaurus)
            LookUp(*m_thesaurus, fldWord->text());
    });
    connect(btnReplace, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TThesaurusDialog::LookUp(TRVThesaurus3 &thesaurus, const QString &word)
{
    m_thesaurus = &thesaurus;
    fldWord->setText(word);
    labNoData->setVisible(!thesaurus.Loaded());
    m_meanings = thesaurus.LookUp(word);
    lstMeanings->clear();
    lstSynonyms->clear();
    for (const TThesaurusMeaning &m : std::as_const(m_meanings))
        lstMeanings->addItem(m.Definition);
    if (!m_meanings.isEmpty())
        lstMeanings->setCurrentRow(0);
}

QString TThesaurusDialog::Replacement() const
{
    return fldReplaceWith->text();
}

} // namespace qv
