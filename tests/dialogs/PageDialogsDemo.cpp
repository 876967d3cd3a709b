// The page dialogs as real windows on a copy of a project, for walking the main road under a
// display with real keys and clicks: a stand-in for the main window's contents tree, an Add
// button, an Add Keyword button and a page text with Create Link. Each command does what its
// opener does after OK (the row writes), so the rows can be checked with the sqlite3 tool.
// It prints where the controls of every window are, so a script can click them.
//
//   qv_pagedialogs_demo <project.mdb>   (works on the file given; copy it first)

#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "dialogs/qv_AddTopic.h"
#include "dialogs/qv_ChangeTitle.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_AddKeyword.h"
#include "dialogs/qv_EditKeyword.h"
#include "pages/qv_PageTrees.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>
#include <QRadioButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

using namespace qv;

namespace {

void Where(const char *name, QWidget *w)
{
    if (!w || !w->isVisible())
        return;
    const QPoint p = w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
    std::printf("%s %d %d\n", name, p.x(), p.y());
}

// Prints the centre of a tree row by its title.
void WhereRow(const char *name, VirtualTree *tree, const QString &title)
{
    if (!tree || !tree->isVisible())
        return;
    for (VirtualNode *n = tree->GetFirst(); n; n = tree->GetNext(n)) {
        if (tree->Text(n) == title) {
            const QRect r = tree->GetDisplayRect(n);
            if (r.isEmpty())
                return;
            const QPoint p = tree->viewport()->mapToGlobal(r.center());
            std::printf("%s %d %d\n", name, p.x(), p.y());
            return;
        }
    }
}

class DemoHost : public TDataHost {};

class MainRoad : public QWidget {
public:
    MainRoad()
    {
        setWindowTitle(QStringLiteral("Main road"));
        auto *root = new QVBoxLayout(this);
        vtC = new VirtualTree(this);
        vtC->SetNodeDataType<TPageNodeData>();
        vtC->OnGetText = [](VirtualTree *t, VirtualNode *n, int, QString &text) {
            text = t->GetNodeData<TPageNodeData>(n)->Title;
        };
        vtC->installEventFilter(this);
        vtC->header()->setStretchLastSection(true);
        root->addWidget(vtC, 1);
        auto *bar = new QHBoxLayout;
        btnAdd = new QPushButton(QStringLiteral("Add"), this);
        btnKeyword = new QPushButton(QStringLiteral("Add Keyword"), this);
        bar->addWidget(btnAdd);
        bar->addWidget(btnKeyword);
        root->addLayout(bar);
        page = new QLineEdit(this);
        page->setText(QStringLiteral("See the page Fresh Ideask for more."));
        btnLink = new QPushButton(QStringLiteral("Create Link"), this);
        btnLink->setFocusPolicy(Qt::NoFocus); // the page keeps its selection, as a tool button leaves it
        auto *link = new QHBoxLayout;
        link->addWidget(page, 1);
        link->addWidget(btnLink);
        root->addLayout(link);
        connect(btnAdd, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { AddPage(); }); });
        connect(btnKeyword, &QPushButton::clicked, this,
                [this] { QTimer::singleShot(0, this, [this] { AddKeyword(); }); });
        connect(btnLink, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { CreateLink(); }); });
        Reload();
    }

    void Reload()
    {
        FillPageTree(*vtC, dm->db, ContentsTreeShape());
        FillPageTree(popups, dm->db, PopupsTreeShape());
        navigation.Clear(); // built again on the link dialog's first demand
        vtC->FullExpand();
    }
    TPageNodeData *Focused() { return vtC->GetNodeData<TPageNodeData>(vtC->FocusedNode()); }
    void Focus(int id)
    {
        for (VirtualNode *n = vtC->GetFirst(); n; n = vtC->GetNext(n))
            if (vtC->GetNodeData<TPageNodeData>(n)->TableID == id) {
                vtC->MakeCurrent(n);
                vtC->ScrollIntoView(n);
            }
    }

    void AddPage()
    {
        TPageNodeData *current = Focused();
        addTopic->PresetForAdd(vtC->TotalCount() == 0 ? -1 : current && current->PageKind == 0 ? 0 : 1);
        active = addTopic;
        if (ShowModal(*addTopic) != mrOk)
            return;
        const QString cs = dm->GetUniqueContextString(addTopic->fldCS->text());
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, "
                                      "ImageIndex) VALUES (0, 999, 'T', :N, :C, :H, 9)"),
                       {{QStringLiteral("N"), addTopic->fldTitle->text()}, {QStringLiteral("C"), cs},
                        {QStringLiteral("H"), dm->GetNextHelpID()}});
        const int id = int(dm->db.LastInsertRowId());
        TfrmAddTopic::RememberTemplate(addTopic->TemplateFile);
        std::printf("added %d %s template %s\n", id, qPrintable(cs), qPrintable(addTopic->TemplateFile));
        std::fflush(stdout);
        Reload();
        Focus(id);
        vtC->setFocus();
    }

    void EditTitle(const QString &key)
    {
        TPageNodeData *rec = Focused();
        if (!rec)
            return;
        TfrmChangeTitle dlg(this);
        dlg.setWindowTitle(LoadStrW(QStringLiteral("IDS_EDIT_TITLE")));
        dlg.fldTitle->setText(rec->Title);
        dlg.CaretPosition = int(rec->Title.size());
        dlg.TypedText = key.toLower();
        dlg.SetPageKind(rec->PageKind);
        active = &dlg;
        const int result = ShowModal(dlg);
        active = nullptr;
        if (result != mrOk || dlg.fldTitle->text().isEmpty() || dlg.fldTitle->text() == rec->Title)
            return;
        const int id = rec->TableID;
        dm->db.Execute(QStringLiteral("UPDATE Topics SET Title = :N WHERE ID = :I"),
                       {{QStringLiteral("N"), dlg.fldTitle->text()}, {QStringLiteral("I"), id}});
        std::printf("renamed %d %s\n", id, qPrintable(dlg.fldTitle->text()));
        std::fflush(stdout);
        Reload();
        Focus(id);
    }

    void AddKeyword()
    {
        TfrmAddKeyword dlg(this);
        active = &dlg;
        const int result = ShowModal(dlg);
        active = nullptr;
        if (result != mrOk)
            return;
        dm->db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, 0, :K)"),
                       {{QStringLiteral("K"), dlg.fldKeyword->text()}});
        dm->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES (:K, :C, :T)"),
                       {{QStringLiteral("K"), dlg.fldKeyword->text()}, {QStringLiteral("C"), dlg.labCS->text()},
                        {QStringLiteral("T"), dlg.fldTopicTitle->text()}});
        std::printf("keyword %s %s\n", qPrintable(dlg.fldKeyword->text()), qPrintable(dlg.labCS->text()));
        std::fflush(stdout);
    }

    void CreateLink()
    {
        TPageNodeData *from = Focused();
        TfrmEditLink dlg(this);
        FillContentsView(*dlg.vtC, *vtC);
        PresetLinkDialog(dlg, page->selectedText(), nullptr);
        linkConfirmed = false;
        active = &dlg;
        const int result = ShowModal(dlg);
        active = nullptr;
        if (result != mrOk || !linkConfirmed)
            return;
        const TLinkRow row = LinkRowFromDialog(dlg, from ? from->ContextString : QString());
        const int linkId = dm->GetNewLinkID(row.LinkFromCS, row.LinkToCS, row.LinkType, row.HelpFile, row.Window,
                                            row.Frame, row.Bookmark, QString::number(row.HtmlPopupWidth));
        const int kind = dlg.cbxType->currentIndex();
        std::printf("link %d %s %s\n", linkId, qPrintable(LinkTypeLetter(kind)), qPrintable(dlg.fldLinkTo->text()));
        std::fflush(stdout);
    }

    void PrintPlaces()
    {
        std::printf("---\n");
        Where("main.add", btnAdd);
        Where("main.keyword", btnKeyword);
        Where("main.link", btnLink);
        Where("main.page", page);
        Where("main.tree", vtC);
        WhereRow("main.row.Fresh Ideas", vtC, QStringLiteral("Fresh Ideas"));
        WhereRow("main.row.Fresh Ideask", vtC, QStringLiteral("Fresh Ideask"));
        WhereRow("main.row.Other Page", vtC, QStringLiteral("Other Page"));
        std::printf("active %s\n", active ? qPrintable(active->objectName()) : "none");
        if (auto *a = dynamic_cast<TfrmAddTopic *>(active.data())) {
            Where("add.title", a->fldTitle);
            Where("add.ok", a->btnOK);
            Where("add.show", a->btnShowHideTemplates);
            std::printf("add.cs %s\n", qPrintable(a->fldCS->text()));
        }
        if (auto *c = dynamic_cast<TfrmChangeTitle *>(active.data())) {
            Where("title.ok", c->btnOK);
            std::printf("title.text %s\n", qPrintable(c->fldTitle->text()));
        }
        if (auto *k = dynamic_cast<TfrmAddKeyword *>(active.data())) {
            Where("kw.keyword", k->fldKeyword);
            Where("kw.pick", k->btnTopicTitle);
            Where("kw.ok", k->btnOK);
            std::printf("kw.topic %s / %s\n", qPrintable(k->fldTopicTitle->text()), qPrintable(k->labCS->text()));
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *l = dynamic_cast<TfrmEditLink *>(w);
            if (!l || !l->isVisible())
                continue;
            Where("link.ok", l->btnOK);
            auto tab = [](const char *name, QTabWidget *tabs, int index) {
                const QPoint p = tabs->tabBar()->mapToGlobal(tabs->tabBar()->tabRect(index).center());
                std::printf("%s %d %d\n", name, p.x(), p.y());
            };
            tab("link.tab.topics", l->pc, 0);
            tab("link.tab.popups", l->pc, 1);
            tab("link.tab.advanced", l->pc, 2);
            if (l->pcTopics->isVisible())
                tab("link.tab.nav", l->pcTopics, 1);
            WhereRow("link.row.Fresh Ideask", l->vtC, QStringLiteral("Fresh Ideask"));
            std::printf("link.target %s kind %d title %s\n", qPrintable(l->fldLinkTo->text()),
                        l->cbxType->currentIndex(), qPrintable(l->fldChosenTitle->text()));
        }
        std::fflush(stdout);
    }

    VirtualTree *vtC;
    VirtualTree popups, navigation;
    bool navigationRequested = false;
    QPushButton *btnAdd, *btnKeyword, *btnLink;
    QLineEdit *page;
    TfrmAddTopic *addTopic = nullptr;
    QPointer<QDialog> active;
    bool linkConfirmed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A printable key typed in the contents tree starts the title edit with that key.
        if (watched == vtC && event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (!k->text().isEmpty() && k->text().at(0).isLetterOrNumber() && vtC->FocusedNode()) {
                const QString key = k->text();
                QTimer::singleShot(0, this, [this, key] { EditTitle(key); });
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qv_pagedialogs_demo <project.mdb>\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QTemporaryDir tmp;
    DemoHost host;
    TIniSettings settings;
    settings.IniFile = QFileInfo(file).absolutePath() + QStringLiteral("/HelpSettings.ini");
    settings.DirTemplates = tmp.path() + QStringLiteral("/Templates");
    QDir().mkpath(settings.DirTemplates);
    kxIni = &settings;
    host.kxIni = &settings;
    host.ProjectsFolder = QFileInfo(file).absolutePath() + QStringLiteral("/");
    LoadUILanguage(QStringLiteral("English"));

    // One template, with the title placeholder in both regions.
    for (const auto &[suffix, text] : {std::pair{".qvt", "[Title]\nThe page starts here."},
                                       std::pair{"Nonscroll.qvt", "[Title]"}}) {
        RVDocument doc;
        doc.AddTextNL(QString::fromLatin1(text), 0, 0, 0);
        QFile f(settings.DirTemplates + QStringLiteral("/NavyTitle") + QString::fromLatin1(suffix));
        f.open(QIODevice::WriteOnly);
        f.write(RVStream::SaveRVF(doc));
    }

    Tdm module(host);
    dm = &module;
    if (!module.OpenProjectDatabase(file, false)) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    // Opening points the templates folder at the program's; the demo brings its own.
    settings.DirTemplates = tmp.path() + QStringLiteral("/Templates");
    MainRoad road;
    TLinkDialogHost &h = LinkDialogHost();
    h.Contents = road.vtC;
    h.Popups = &road.popups;
    h.Navigation = &road.navigation;
    h.NavigationRequested = &road.navigationRequested;
    h.LoadVNavTree = [&road] { FillPageTree(road.navigation, dm->db, NavigationTreeShape()); };
    h.LinkConfirmed = &road.linkConfirmed;
    h.WindowNames = [] { return QStringList{QString(), QStringLiteral("Main")}; };
    SetMainWindow(&road);
    road.addTopic = new TfrmAddTopic(&road);
    road.addTopic->setObjectName(QStringLiteral("TfrmAddTopic"));
    road.resize(700, 520);
    road.move(20, 20);
    road.show();
    auto *timer = new QTimer(&road);
    QObject::connect(timer, &QTimer::timeout, &road, [&road] { road.PrintPlaces(); });
    timer->start(700);
    const int rc = app.exec();
    delete road.addTopic;
    module.CloseProjectDatabase();
    dm = nullptr;
    return rc;
}
