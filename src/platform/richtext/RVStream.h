#pragma once
// The document stream ("RVF"): our own versioned binary form of a whole document or of a
// selection, with its text, paragraph and list styles and its layout. Saving the same
// document twice gives the same bytes, and load + save gives back the bytes loaded. A
// damaged or truncated stream raises qv::Exception and leaves the target untouched.

#include "platform/richtext/RVDocument.h"

#include <QByteArray>
#include <QIODevice>
#include <functional>
#include <memory>

namespace qv {

struct RVSaveOptions {
    bool SaveStyles = true;  // the text, paragraph and list styles
    bool SaveLayout = true;  // margins, background colour, direction
    // Told rvcaBeforeRVFSave before each control is written and rvcaAfterRVFSave after; the
    // handler may change the control (for example drop a picture that lives in a file).
    RVControlActionHandler OnControlAction;
};

struct RVLoadOptions {
    // When the stream holds styles, they replace those of the target's (shared) sheet;
    // otherwise items keep their numbers. Either way numbers beyond the sheet become 0.
    bool LoadStyles = true;
    bool LoadLayout = true;
    // Told rvcaAfterRVFLoad for every control read, once the target holds the new items.
    RVControlActionHandler OnControlAction;
    // Given a stored control's class name and body before the normal path; a control it
    // returns is used instead, nullptr lets the registry build it.
    std::function<std::unique_ptr<RVControl>(const QString &className, const QByteArray &body)> LoadControl;
};

// A document read whole but not yet given to its target, so that a damaged input changes
// nothing of the target; both readers of whole documents (this stream and the XML form) end so.
struct RVLoadedDocument {
    RVStyle style;
    bool hasStyles = false;
    RVLayout layout;
    bool hasLayout = false;
    std::vector<RVItem> items;

    // Gives target the items and, where they were read and are asked for, the styles and the
    // layout; then tells the handler rvcaAfterRVFLoad for every control, table cells included.
    void MoveInto(RVDocument &target, bool loadStyles, bool loadLayout, const RVControlActionHandler &onControlAction) &&;
};

class RVStream {
public:
    static constexpr quint16 kVersion = 1;
    static constexpr int kMaxNesting = 16; // tables inside tables

    static QByteArray SaveRVF(const RVDocument &doc, const RVSaveOptions &options = {});
    static void SaveRVF(const RVDocument &doc, QIODevice &device, const RVSaveOptions &options = {});
    // The items between two positions (item number, offset), text items cut at the offsets.
    static QByteArray SaveRVFSelection(const RVDocument &doc, int startItem, int startOffs, int endItem,
                                       int endOffs, const RVSaveOptions &options = {});

    // Replaces the target's items (and, as the options say, styles and layout).
    static void LoadRVF(const QByteArray &data, RVDocument &target, const RVLoadOptions &options = {});
    static void LoadRVF(QIODevice &device, RVDocument &target, const RVLoadOptions &options = {});
    // Reads a stream into a document of its own with a sheet of its own (the stored styles,
    // or a copy of styleTemplate's when the stream has none). *hadStyles tells which.
    static RVDocument ReadRVF(const QByteArray &data, const RVStyle &styleTemplate, bool *hadStyles = nullptr,
                              const RVLoadOptions &options = {});
    // Appends a stream's items to the target, merging its styles into the target's sheet.
    static void AppendRVF(const QByteArray &data, RVDocument &target, const RVLoadOptions &options = {});

    // True when the bytes begin like a document stream.
    static bool IsRVF(const QByteArray &data);
};

} // namespace qv
