/*
 * Builds a small project, opens it in the compile dialog and gives tests the means to change its
 * pages, run the Pocket PC compile and read what it wrote. SetUp puts the dialog into a fixed
 * state with one paragraph per topic. A test then alters pages through the setters, which all
 * write to the Topics table through SetBlob and refresh the open datasets, ticks the options it
 * needs and calls Compile. Lines and Text read the result back from the PocketPC folder. Page
 * changes must come before Compile, and process-wide settings changed in SetUp are put back in
 * TearDown.
 */
#pragma once
// The tiny project compiled to Pocket PC for real: a heading "Getting started" with the
// topics "Installing", "First steps" and "Last words". Pages get their texts as stored
// blobs; the PegHelp file is read back as bytes.

#include "CompileFixture.h"
#include "ScriptedAnswerer.h"

#include "common/qv_CodePages.h"
#include "data/qv_PropertyStore.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_EditorSwitches.h"
#include "outputs/qv_PocketPC.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStyle.h"
#include "platform/system/Process.h"
#include "platform/zip/Zip.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>

namespace qv::test {

// The heading is row 1 and the topics are its children, with Sequence counting from 1 under that
// parent. SetUp fills pages 2 to 4 by these IDs, so the two must change together.
inline const char *kTinyPocketPCProject = R"(
    INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) VALUES
        (1, 0, 1, 'Getting started', 'Getting_started', 5, 'H', 0),
        (2, 1, 1, 'Installing', 'Installing', 10, 'T', 0),
        (3, 1, 2, 'First steps', 'First_steps', 20, 'T', 0),
        (4, 1, 3, 'Last words', 'Last_words', 30, 'T', 0);
)";

inline QByteArray PageBlob(const RVDocument &doc) { return ZipPackEntry(RVStream::SaveRVF(doc), QStringLiteral("DummyFileName")); }

inline std::unique_ptr<RVControl> Control(const QString &cls, const QVariantHash &props)
{
    // A class the registry does not know still yields a plain RVControl carrying that class name,
    // so the result is never null. The properties come from a hash, so they are set in no fixed
    // order.
    auto c = RVControlRegistry::Instance().Create(cls);
    if (!c)
        c = std::make_unique<RVControl>(cls);
    for (auto it = props.begin(); it != props.end(); ++it)
        c->SetProperty(it.key(), it.value());
    return c;
}

inline RVDocument Paragraphs(const QStringList &paragraphs)
{
    RVDocument doc;
    for (const QString &p : paragraphs)
        doc.AddNL(p, 0, 0);
    return doc;
}

class PocketPCTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        InstallEditorAdaptations();
        RegisterHotImageClass();
        QLocale::setDefault(QLocale::c());
        // Saved before a test can change this global, because TearDown writes the saved value back
        // for the tests that follow.
        savedAnsi = BO_HTML_CONVERT_TO_ANSI;
        OpenProject(QString::fromUtf8(kTinyPocketPCProject), "MyHelp");
        host.SetProjectProperty(7, "MyHelp");
        host.fldHelpTitle = "My Help";
        host.ini.IniFile = PathOf("HelpSettings.ini");
        dialog->pcNav->setCurrentWidget(dialog->tsPocketPC);
        dialog->fldPocketPCFileName->setText("Help.htm");
        dialog->rbtnPPCv2002->setChecked(true);
        // Each test starts with these options off and ticks only those it is about.
        for (QCheckBox *b : {dialog->xbxPPCAutoCreateContents, dialog->xbxPPCIndex, dialog->xbxPPCKeywords, dialog->xbxPPCLinkFile,
                             dialog->xbxPPCDisplay, dialog->xbxPPSaveAsUTF8, dialog->xbxLinkToContents, dialog->xbxLinkToIndex,
                             dialog->xbxIncludeNonscroll, dialog->xbxCompileTr})
            b->setChecked(false);
        dialog->fldPPCImagesFolder->clear();
        // The hook captures this fixture, so TearDown has to clear it before the object goes away.
        SetShellOpenHook([this](const QString &f) {
            opened << f;
            return true;
        });
        SetPage(2, {"To install, run setup."});
        SetPage(3, {"Your first steps."});
        SetPage(4, {"The end."});
    }
    void TearDown() override
    {
        SetShellOpenHook({});
        BO_HTML_CONVERT_TO_ANSI = savedAnsi;
        QLocale::setDefault(QLocale::system());
        CompileTest::TearDown();
    }
    void SetBlob(int id, const char *field, const QByteArray &blob)
    {
        // A column name cannot be a bound parameter, so field goes into the SQL text and must be a
        // real column of Topics; the blob and the ID are bound.
        dmod->db.Execute(QStringLiteral("UPDATE Topics SET %1 = :B WHERE ID = :I").arg(QLatin1String(field)), {{"B", blob}, {"I", id}});
        Requery();
    }
    void SetPage(int id, const QStringList &scroll, const QStringList &nonscroll = {})
    {
        SetBlob(id, "RV", PageBlob(Paragraphs(scroll)));
        // With no nonscroll paragraphs an empty blob is written, which clears what an earlier call
        // stored there.
        SetBlob(id, "RVNonscroll", nonscroll.isEmpty() ? QByteArray() : PageBlob(Paragraphs(nonscroll)));
    }
    void SetPageDoc(int id, const RVDocument &doc) { SetBlob(id, "RV", PageBlob(doc)); }
    void SetPageProperty(int id, int n, const QString &value)
    {
        // The store starts empty and replaces the whole Properties blob, so a second call for the
        // same page drops the property set by the first.
        TPropertyStore p;
        p.InitialisePageStore(TPropertyStore::PageStoreFill::Empty);
        p.Set(n, value);
        SetBlob(id, "Properties", p.ToUtf16(true));
    }
    void Requery()
    {
        for (DataSet *d : {&dmod->dsT, &dmod->dsTGeneric, &dmod->dsP, &dmod->dsLinks, &dmod->dsConditions, &dmod->dsK, &dmod->dsKT})
            if (d->Active())
                d->Requery();
    }
    // No separator is added here, so the data path must already end in one.
    QString Folder() const { return host.ini.CurrentProjectDataPath + "PocketPC"; }
    QString Out(const QString &name) const { return Folder() + "/" + name; }
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, just like a file of no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool Compile() { return CompilePocketPCOutput(*dialog); }
    // The file's lines (CR LF), as Latin-1 or, after a byte-order mark, UTF-8.
    QStringList Lines(const QString &name = "Help.htm") const
    {
        QByteArray b = Read(Out(name));
        const bool utf8 = b.startsWith("\xEF\xBB\xBF");
        if (utf8)
            b.remove(0, 3);
        QStringList l = (utf8 ? QString::fromUtf8(b) : QString::fromLatin1(b)).split("\r\n");
        // A closing CR LF leaves an empty last item: "a\r\nb\r\n" splits into "a", "b" and "", and
        // gives two lines. Only one such item is dropped, so blank lines before it still count.
        if (!l.isEmpty() && l.back().isEmpty())
            l.removeLast();
        return l;
    }
    QString Text(const QString &name = "Help.htm") const { return Lines(name).join("\n"); }

    bool savedAnsi = false;
    QStringList opened;
};

} // namespace qv::test
