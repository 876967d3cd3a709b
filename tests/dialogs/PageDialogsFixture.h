#pragma once
// A project from the template, emptied of pages, opened through the data module, with main
// contents, popups and navigation trees filled from it the way the main window fills its
// own, and the link dialog pointed at them.

#include "DataFixture.h"

#include "dialogs/qv_EditLink.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_PageTrees.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/ProfileIni.h"
#include "platform/tree/VirtualTree.h"

namespace qv::test {

// A control of the anchor kind with the hint an anchor carries.
inline std::unique_ptr<RVControl> AnchorControl(const QString &hint)
{
    auto c = std::make_unique<RVControl>(QStringLiteral("TRzToolButton"));
    c->SetProperty(QStringLiteral("Hint"), hint);
    c->SetProperty(QStringLiteral("Caption"), QStringLiteral("owner"));
    return c;
}

// A stored page region (zip-packed document stream) of the document.
inline QByteArray PageBlob(const RVDocument &doc) { return CompressStream(RVStream::SaveRVF(doc)); }

class PageDialogsTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        savedIni = qv::kxIni;
        qv::kxIni = &host.ini;
        const QString file = MakeProject(QStringLiteral("Manual"),
                                         QStringLiteral("DELETE FROM Topics; DELETE FROM Popups; DELETE FROM Keys; "
                                                        "DELETE FROM KeysTopics; DELETE FROM Links;"));
        ASSERT_TRUE(Open(file));
        // Opening points the templates folder at the program's; the tests use their own.
        host.ini.DirTemplates = Dir() + QStringLiteral("/Templates");
        QDir().mkpath(host.ini.DirTemplates);
        FlushProfileCache();
        TLinkDialogHost &h = LinkDialogHost();
        h = TLinkDialogHost();
        h.Contents = &mainC;
        h.Popups = &mainP;
        h.Navigation = &mainNav;
        h.NavigationRequested = &navRequested;
        h.LoadVNavTree = [this] {
            ++navLoads;
            FillPageTree(mainNav, dm->db, NavigationTreeShape());
        };
        h.WindowNames = [] { return QStringList{QString(), QStringLiteral("Main"), QStringLiteral("Wide")}; };
        h.LinkConfirmed = &linkConfirmed;
    }
    void TearDown() override
    {
        LinkDialogHost() = TLinkDialogHost();
        DataTest::TearDown();
        qv::kxIni = savedIni;
        FlushProfileCache();
    }
    // A null help ID stands for one that is not a number.
    int Topic(int parent, int seq, const char *type, const QString &title, const QString &cs, const QVariant &helpId,
              const QByteArray &rv = {}, const QByteArray &rvNonscroll = {}, int image = 9)
    {
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, "
                                      "ImageIndex, RV, RVNonscroll) VALUES (:P, :S, :T, :N, :C, :H, :I, :R, :RN)"),
                       {{QStringLiteral("P"), parent}, {QStringLiteral("S"), seq},
                        {QStringLiteral("T"), QString::fromLatin1(type)}, {QStringLiteral("N"), title},
                        {QStringLiteral("C"), cs}, {QStringLiteral("H"), helpId}, {QStringLiteral("I"), image},
                        {QStringLiteral("R"), rv}, {QStringLiteral("RN"), rvNonscroll}});
        return int(dm->db.LastInsertRowId());
    }
    int Popup(const QString &title, const QString &cs, const QString &helpId, int referenced = 0)
    {
        dm->db.Execute(QStringLiteral("INSERT INTO Popups (ParentID, Title, ContextString, HelpID, ReferencedProject) "
                                      "VALUES (0, :N, :C, :H, :R)"),
                       {{QStringLiteral("N"), title}, {QStringLiteral("C"), cs}, {QStringLiteral("H"), helpId},
                        {QStringLiteral("R"), referenced}});
        return int(dm->db.LastInsertRowId());
    }
    void Keyword(const QString &keyword)
    {
        dm->db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, 0, :K)"),
                       {{QStringLiteral("K"), keyword}});
    }
    void LoadTrees()
    {
        FillPageTree(mainC, dm->db, ContentsTreeShape());
        mainC.FullExpand();
        FillPageTree(mainP, dm->db, PopupsTreeShape());
    }
    QString Ini(const QString &section, const QString &key)
    {
        FlushProfileCache();
        return ReadIniString(host.ini.IniFile, section, key, QString());
    }
    void SetIni(const QString &section, const QString &key, const QString &value)
    {
        WriteIniString(host.ini.IniFile, section, key, value);
        FlushProfileCache();
    }

    TIniSettings *savedIni = nullptr;
    VirtualTree mainC, mainP, mainNav;
    bool navRequested = false, linkConfirmed = false;
    int navLoads = 0;
};

} // namespace qv::test
