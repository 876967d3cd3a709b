#pragma once
// The contents file (.cnt) of a WinHelp project placed into the new project's contents tree:
// books become heading pages, entries move the imported topics under them in file order, and
// topics the file does not list sort last with their own picture. Then the tree renumbered
// in tree order, and context strings made from titles for pages that have none.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qv {

class Tdm;

class TWinHelpContents {
public:
    explicit TWinHelpContents(Tdm &dm) : m_dm(dm) {}

    std::function<void()> Idle; // lets pending messages run between lines and rows

    // The contents file in the ANSI code page; a missing file adds no books and moves no
    // topic (only the unlisted-topic pass runs, which then finds nothing to mark).
    void ReadInContents(const QString &cntFile);
    // The same on the file's lines.
    void ReadInContentsLines(QStringList lines);

    // Sequence 0, 1, 2 ... for the pages in the order given (the contents tree's order).
    void SequenceContentsTree(const std::vector<int> &treeOrder);

    // When any topic's context string holds ".", every topic and popup without one gets one
    // made from its title and HelpID.
    void CreatePlainEnglishContextStrings();

    // The context string of an entry line's "title=context@file>window" part.
    static QString EntryContextString(const QString &afterEquals);

private:
    void MarkUnlisted();
    Tdm &m_dm;
};

} // namespace qv
