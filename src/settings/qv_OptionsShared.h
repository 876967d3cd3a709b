#pragma once
// What the WinHelp and HTML Help options dialogs share: the language, character-set and
// size lists, the help of their pages, the first-topic picker, and the window rows they
// list, add and delete (one row of the Windows table per help window).

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

namespace qv {

class DataSet;
class TDataHost;
class Tdm;

// Replaceable parts: the opener of the program's help (true when a viewer started) and
// the topic picker (true after OK, with the chosen topic's context string; an empty
// caption leaves the picker's own). Empty functions use the built-in ones; the main
// window puts the link dialog's picker mode here.
struct TOptionsSeams {
    std::function<bool(QWidget *owner, int helpContext)> ShowHelp;
    std::function<bool(QWidget *owner, QString &contextString, const QString &caption)> PickTopic;
};
TOptionsSeams &OptionsSeams();

// Opens the program's help at the context; a viewer that cannot start is told.
void ShowOptionsHelp(QWidget *owner, int helpContext);
// The link dialog in its page-picker mode (or the built-in picker without a main window),
// captioned "Pick Topic".
bool PickTopic(QWidget *owner, QString &contextString);
// The same with a caption of the caller's; empty keeps the picker's own caption.
bool PickTopic(QWidget *owner, QString &contextString, const QString &caption);

// The 135 language identifiers of the language lists, in their order ("0401" ...).
const QStringList &LanguageListIds();
// The 21 character-set numbers of the character-set lists, in their order.
const QStringList &CharsetListNumbers();
// The font sizes of the size lists.
const QStringList &FontSizeList();
void FillLanguageList(QComboBox *list);
void FillCharsetList(QComboBox *list);
void FillSizeList(QComboBox *list);
// Selects the entry whose text equals the text exactly; nothing selected when none does.
void SelectExactText(QComboBox *list, const QString &text);

// Moves to the first row (table order) whose Name equals the name; false when none does,
// and then the caller must leave every row alone.
bool LocateWindow(DataSet &windows, const QString &name);
// Whether a row already has the name (letter case ignored, as the compilers read names).
bool WindowNameExists(Tdm &dm, const QString &name);
// The main window's window-name list refreshed (the window "Main" created in an empty
// table), then copied: an empty first entry and every name in table order.
QStringList RefreshWindowNames(TDataHost &host, Tdm &dm);
// Inserts "Main" with its defaults when the Windows table is empty.
void EnsureMainWindow(TDataHost &host, Tdm &dm);
// Asks for a new window's name and checks it (length, unique); empty when none is to be
// added (the author cancelled or was told why not). The dialogs title the length refusal
// differently (a key: "IDS_WARNING", "IDS_INFORMATION").
QString AskNewWindowName(QWidget *owner, Tdm &dm, const QString &tooLongTitleKey = QStringLiteral("IDS_WARNING"));
// Inserts a window row with the defaults of a new window, in a transaction; false after a
// failure (rolled back and logged).
bool InsertNewWindow(Tdm &dm, const QString &name, const QString &title);
// The delete command: "Main" is refused (under the title key given), any other name is
// asked about; true when a row was deleted.
bool AskAndDeleteWindow(QWidget *owner, Tdm &dm, const QString &name,
                        const QString &mainRefusedTitleKey = QStringLiteral("IDS_CONFIRM"));

// "Y" for a set box, "N" otherwise, and back (only "Y" reads as set).
inline QString YN(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }
inline bool IsY(const QString &v) { return v == QLatin1String("Y"); }

} // namespace qv
