#pragma once
// The state of one Pocket PC compile and the routines that work on it: the page loaders
// (qv_PocketPC_Pages.cpp), the export handlers of controls and links, and the images
// (qv_PocketPC_Images.cpp). The driver is CompilePocketPCOutput (qv_PocketPC.cpp).

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVFormatCommon.h"
#include "platform/system/CheckedFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

class DataSet;
class RVControl;
class TDataHost;
class Tdm;
class TfrmCompile;
class TIniSettings;

class TPocketPCRun {
public:
    explicit TPocketPCRun(TfrmCompile &dialog);

    TfrmCompile &Dialog;
    Tdm &dm;
    TDataHost &MainWindow;
    const TIniSettings *kx = nullptr;

    bool Translation = false;
    bool Utf8 = false;
    bool IncludeNonscroll = false;
    QString Folder;        // the PocketPC folder
    QString FileName;      // with its extension (F)
    QString BaseName;
    QString SubFolder;     // images sub-folder as the author gave it
    QString ImagesFolder;  // where the bitmaps go
    QString SourceImages;  // the shared images folder

    // The pages, one after another, as the export will write them.
    RVDocument rvPPC;
    // Anchor of each contents-tree node by its running number (empty: no page).
    std::vector<QString> PageAnchors;
    // The picture and size each bitmap of this compile was last written from.
    QHash<QString, QString> WrittenBitmaps;
    // The bitmaps drawn, synced to disk together before the PegHelp file is written.
    QStringList BitmapsToSync;

    // ---- Pages (the current page: dm.dsTGeneric, in translation also dm.dsTrT) ----
    void LoadPocketPCNonscroll(DataSet &row, DataSet *trRow);
    void LoadPocketPCScroll(DataSet &row, DataSet *trRow);
    // Links that lead nowhere in the file lose their target and get a plain look.
    void DeletePopupLinks(RVDocument &doc);

    // ---- Export handlers ----
    void rvPPCSaveComponentToFile(RVControl *saveMe, RVSaveFormat format, QString &outStr);
    void rvPPCURLNeeded(const RVDocument &doc, int itemNo, QString &target);

    // ---- Images ----
    // Writes the bitmap of the picture object and returns its tag.
    QString WriteImage(RVControl &image);
    // Source picture to a 24-bit Windows bitmap at the shown size; false (logged) on failure.
    static bool LoadResizeThenSaveImage(const QString &source, const QString &bitmap, int width, int height,
                                        FileSync sync = FileSync::Kept);

private:
    // One region of the current page staged, its reserved variables filled in.
    bool StageRegion(DataSet &row, DataSet *trRow, bool scroll, RVDocument &staged);
    // Whether a marker ("[$") is left in the document afterwards.
    bool ReplaceReservedVariables(RVDocument &doc, DataSet &row, DataSet *trRow);
};

} // namespace qv
