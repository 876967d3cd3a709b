#pragma once
// The rich-text editor of page documents: a QTextEdit that renders and edits a document
// through RVTextMapping. It works hidden, without a screen, for the compilers' work editors.
//
// Positions: an item number with an offset (text items 0 .. length, other items 0 before
// and 1 after), or a linear position counting characters from the scope's start, each
// paragraph start and line break counting 1 and a table counting 1. A scope is the whole
// document (the editor itself) or one table cell (its in-place editor, see InplaceEditor).

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTextMapping.h"

#include <QImage>
#include <QStringList>
#include <QTextEdit>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

class QMimeData;
class QRegularExpression;
class QTextBlock;
class QTextCursor;

namespace qv {

class RichViewEdit;

// Search options of SearchText.
enum RVSearchOption : int { rvseoDown = 1, rvseoMatchCase = 2, rvseoWholeWord = 4 };

// The item operations of one scope. The editor is the scope of the whole document; a cell
// editor is the scope of one cell of a table at the level above.
class RVEditorBase {
public:
    virtual ~RVEditorBase() = default;
    virtual RVScope Scope() const = 0;
    RichViewEdit &Editor() const { return *m_editor; }

    // Items as they are now (read from the editor).
    RVDocument GetDocument() const;
    int ItemCount() const;
    int GetItemStyle(int itemNo) const;
    QString GetItemText(int itemNo) const;
    QString GetItemTag(int itemNo) const;
    int GetItemPara(int itemNo) const;
    bool IsParaStart(int itemNo) const;
    bool IsFromNewLine(int itemNo) const;
    int GetOffsBeforeItem(int itemNo) const;
    int GetOffsAfterItem(int itemNo) const;
    // The control of a control item (the editor keeps it), nullptr for other items.
    RVControl *GetItemControl(int itemNo) const;
    // The whole item (a table's rows and cells, a picture) as read at the last change,
    // without reading the document again; the reference holds until the next change.
    const RVItem &GetItem(int itemNo) const;
    // Changes as one undoable step each.
    void SetItemTextEd(int itemNo, const QString &text);
    void SetItemTagEd(int itemNo, const QString &tag);

    // Caret and selection.
    int GetCurrentItemNo() const;       // item holding the caret (-1 in an empty scope)
    int GetOffsetInCurrentItem() const;
    void GetSelectionBounds(int &startItem, int &startOffs, int &endItem, int &endOffs, bool normalize = true) const;
    void SetSelectionBounds(int startItem, int startOffs, int endItem, int endOffs);
    bool SelectionExists() const;
    QString GetSelText() const;
    void Deselect();
    void SelectAll();
    int GetLinearCaretPos() const;
    void SetLinearCaretPos(int pos);
    // Selects length characters from start (0 puts the caret at start); the range is kept
    // inside the scope.
    void SetLinearSelection(int start, int length);
    void GetLinearSelection(int &start, int &length) const;
    // Linear position <-> item and offset.
    void LinearToItem(int linear, int &itemNo, int &offset) const;
    int ItemToLinear(int itemNo, int offset) const;

    // Text style of the item at the caret, the caret's tag.
    int GetCurrentTextStyle() const;
    QString GetCurrentTag() const;
    int GetCurrentParaStyle() const;

    // Finds text from the caret (down or up); a match lies within one text item. The match
    // becomes the selection with the caret at its end (at its start searching up).
    bool SearchText(const QString &text, int options = rvseoDown);

    // The cell editor of the table cell holding the caret, when the caret is inside a table
    // of this scope; nullptr otherwise. It stays valid while the caret is in that cell.
    RVEditorBase *InplaceEditor() const;
    // For a table item of this scope, the cell holding the caret; false when it holds none.
    bool GetEditedCell(int &row, int &col) const;
    // The editor of any cell of a table item of this scope (nullptr for a cell merged away).
    // It stays valid until the table's structure changes or another cell editor of the same
    // depth is asked for. Raises qv::Exception when the item is no table or the cell is outside.
    RVEditorBase *CellEditor(int tableItemNo, int row, int col) const;
    // Puts the caret at an item and offset of this scope (a cell editor's too).
    void SetCaret(int itemNo, int offset) { SetSelectionBounds(itemNo, offset, itemNo, offset); }

    // Controls and other non-text items.
    // Lays out one control again after its size or look changed (no undo step, no Format).
    void ControlChanged(int itemNo);
    // Resizes a control item as one undo step; nothing happens (and false is returned) when
    // the size is the control's present one. Raises the editor's OnControlResized.
    bool ResizeControl(int itemNo, int width, int height);
    // Extra properties of an item (rvepResizable, rvepDeleteProtect, rvepImageWidth, ...).
    // Reading gives false when the item does not hold the property; writing is one undo step.
    bool GetItemExtraIntProperty(int itemNo, int prop, int &value) const;
    void SetItemExtraIntPropertyEd(int itemNo, int prop, int value);
    bool GetItemExtraStrProperty(int itemNo, int prop, QString &value) const;
    void SetItemExtraStrPropertyEd(int itemNo, int prop, const QString &value);

    // Tables of this scope, each change one undo step; false when the table is protected by
    // a read-only editor or the cells given do not fit. Rows and columns are inserted before
    // the one given (its count appends).
    bool TableInsertRows(int tableItemNo, int row, int count = 1);
    bool TableInsertCols(int tableItemNo, int col, int count = 1);
    bool TableDeleteRows(int tableItemNo, int row, int count = 1);
    bool TableDeleteCols(int tableItemNo, int col, int count = 1);
    bool TableMergeCells(int tableItemNo, int row, int col, int rowSpan, int colSpan);
    // Splits a merged cell back into single cells.
    bool TableSplitCell(int tableItemNo, int row, int col);
    // Takes the table-level properties of props (width, colours, borders, padding, spacing,
    // extras); rows, columns and cells stay.
    bool SetTableProperties(int tableItemNo, const RVTable &props);
    // Takes the cell properties of props (colours, borders, sizes, alignment, padding, extras).
    bool SetCellProperties(int tableItemNo, int row, int col, const RVTableCell &props);

    // Horizontal lines: width, style, colour and tag of a line item, read and written as one
    // undo step. Reading gives false for an item that is no line; writing raises
    // qv::Exception for one and returns false in a read-only editor.
    bool GetBreakInfo(int itemNo, RVBreakInfo &info, QString &tag) const;
    bool SetBreakInfoEd(int itemNo, const RVBreakInfo &info, const QString &tag);

protected:
    friend class RichViewEdit;
    explicit RVEditorBase(RichViewEdit *editor) : m_editor(editor) {}
    // Document position of an item's start (its object character for a non-text item).
    int ItemQtStart(int itemNo) const;
    // Edits an item's extra properties as one undo step (nothing when they stay the same).
    void ChangeItemExtras(int itemNo, const std::function<void(QMap<int, int> &, QMap<int, QString> &)> &edit);
    int QtPosition(int itemNo, int offset) const;
    void QtToItem(int qtPos, int &itemNo, int &offset) const;
    const std::vector<RVMappedItem> &Where() const;
    RichViewEdit *m_editor;
};

class RVCellEditor : public RVEditorBase {
public:
    RVCellEditor(RichViewEdit *editor, RVScope scope) : RVEditorBase(editor), m_scope(scope) {}
    RVScope Scope() const override { return m_scope; }

private:
    RVScope m_scope;
};

// Builds a stored control before the normal path (class name and stored body); nullptr lets
// the registry build it.
using RVLoadControlHandler = std::function<std::unique_ptr<RVControl>(const QString &className, const QByteArray &body)>;
// Tells the owner of a layout or restyling failure (the routine and the error's message).
using RVFailureHandler = std::function<void(const QString &routine, const QString &message)>;
// The mouse over a text item: the item's style; a handler that takes it sets the cursor
// number (crJump, ...) and returns true.
using RVTextItemMouseMoveHandler = std::function<bool(const RVTextStyle &style, int &cursor)>;

// The Qt cursor of a cursor number of the style sheet (crJump is the hand).
Qt::CursorShape CursorShapeOfNumber(int cursor);

// The clipboard format a paste took, richest first.
enum class RVPasteFormat { None, Own, Rtf, Html, Picture, Text };
// Readers of other programs' clipboard formats (RTF, HTML), installed by the owner of the
// readers: Formats names the MIME types they take; Read fills doc (whose sheet is a copy of
// the editor's) from the richest one that gives any item and says which it was, None when
// none gave anything.
struct RVForeignPasteReader {
    QStringList Formats;
    std::function<RVPasteFormat(const QMimeData &source, RVDocument &doc)> Read;
};

class RichViewEdit : public QTextEdit, public RVEditorBase {
    Q_OBJECT
public:
    explicit RichViewEdit(QWidget *parent = nullptr);
    ~RichViewEdit() override;
    RVScope Scope() const override { return {}; }

    // The style sheet, shared with other editors and documents that use it.
    const std::shared_ptr<RVStyle> &StylePtr() const { return m_map->StylePtr(); }
    RVStyle &Style() const { return *m_map->StylePtr(); }
    void SetStyle(std::shared_ptr<RVStyle> style);
    RVLayout Layout;

    // Content.
    void Clear();
    void LoadDocument(const RVDocument &doc);
    // Lays out again, taking changes made to the style sheet and to controls' sizes: the
    // items, the caret and selection, the undo history and every control object stay. When
    // the look of text changed and undo steps exist, the change joins the last one.
    void Format();
    void LoadRVF(const QByteArray &data, const RVLoadOptions &options = {});
    void LoadRVFFromStream(QIODevice &device) { LoadRVF(device.readAll()); }
    QByteArray SaveRVF(bool selectionOnly = false) const;
    void SaveRVFToStream(QIODevice &device, bool selectionOnly = false) const;
    void LoadText(const QString &text, int styleNo, int paraNo);
    QString GetPlainText(int lineWidth = 80) const { return GetDocument().GetPlainText(lineWidth); }
    bool IsEmptyDocument() const { return ItemCount() == 0; }

    // Editing at the caret (in the innermost scope). Each is one undo step; protected text is
    // honoured and read-only editors refuse (returning false where a result is given).
    bool InsertText(const QString &text);
    // Controls the stream brings are told rvcaAfterRVFLoad, as after a load.
    bool InsertRVFFromStream(const QByteArray &data);
    // Appends a stream's items at the end of the document (one undo step), merging its styles.
    void AppendRVF(const QByteArray &data);
    bool InsertPicture(const QString &name, const RVPicture &picture, int vAlign = rvvaBaseline);
    bool InsertHotPicture(const QString &name, const RVPicture &picture, int vAlign = rvvaBaseline);
    bool InsertControl(const QString &name, std::unique_ptr<RVControl> control, int vAlign = rvvaBaseline);
    bool InsertPageBreak();
    bool InsertBreak(const RVBreakInfo &info = {});
    bool InsertLineBreak();
    bool InsertParagraphBreak();
    bool InsertTab();
    bool InsertTable(std::unique_ptr<RVTable> table);
    bool DeleteSelection();
    void ApplyTextStyle(int styleNo);
    void ApplyParaStyle(int paraNo);
    // Joins a change of the owner's own state to the last undo step, so that undo and redo
    // of that step take it back and bring it again (nothing when there is no step).
    void AddToLastUndoStep(std::function<void()> undo, std::function<void()> redo);
    // What the spelling checks take for a word: group 1 of a match; a match without it is a
    // variable marker.
    static const QRegularExpression &SpellWordPattern();
    // The document ranges (start, end) the selection covers, in document order: the one
    // range of a text selection, one for each cell of a selection of table cells.
    std::vector<std::pair<int, int>> SelectionRanges() const;
    void SetCurrentTag(const QString &tag);
    // Deletes the styles no item uses and renumbers the items in place: controls, caret and
    // selection stay, and so does the undo history unless a style an undo step may bring
    // back was deleted or renumbered (then the history goes).
    void DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles);
    // Asks OnStyleConversion once for each distinct text style of the selection (or the
    // caret's) and applies the answers as one undo step.
    void ApplyStyleConversion(int code);

    // Controls of the document (any scope).
    // Selects the control's item; false when the control is not in the document.
    bool SelectControl(RVControl *control);
    // The extra properties of the item at the caret (innermost scope), written undoably.
    bool GetCurrentItemExtraIntProperty(int prop, int &value);
    void SetCurrentItemExtraIntProperty(int prop, int value);
    bool GetCurrentItemExtraStrProperty(int prop, QString &value);
    void SetCurrentItemExtraStrProperty(int prop, const QString &value);

    // Page visuals: the background colour (kColorDefault: the style sheet's) and a picture
    // tiled over it (a null image removes it).
    // The reading direction of the whole editor (rvbdLeftToRight or rvbdRightToLeft;
    // rvbdUnspecified: each paragraph finds its own): paragraphs whose style leaves the
    // direction open are laid out so; the stored styles do not change.
    void SetBiDiMode(int mode);
    int BiDiMode() const { return m_bidiMode; }
    void SetBackgroundColor(int color);
    void SetBackgroundPicture(const QImage &picture);
    const QImage &BackgroundPicture() const { return m_background; }
    // The item under a point of the viewport (scrolling included): its innermost editor,
    // item and offset; false over no item.
    bool GetItemAt(const QPoint &viewportPos, RVEditorBase *&editor, int &itemNo, int &offset) const;

    // Live spelling: OnSpellingCheck is asked about each word and misspelled words get a
    // wavy underline, kept current as the text changes.
    void SetLiveSpelling(bool on);
    bool LiveSpelling() const { return m_speller != nullptr; }
    void RecheckSpelling();
    // The misspelled word at the caret: its text and linear start in the innermost scope.
    bool GetMisspelledWordAtCaret(QString &word, int &linearStart);

    // The style typed text gets; follows the caret.
    int CurTextStyleNo() const { return m_curTextStyle; }
    void SetCurTextStyleNo(int styleNo);
    int CurParaStyleNo() const { return GetCurrentParaStyle(); }

    bool Modified() const;
    void SetModified(bool modified);
    // Undo steps kept: -1 no limit, 0 no undo.
    int UndoLimit() const { return m_undoLimit; }
    void SetUndoLimit(int limit);
    void Undo() { undo(); }
    void Redo() { redo(); }
    void ClearUndo();
    // Several edits as one undo step (a replace-all, say): every edit between the outermost
    // Begin and its End joins the same step. Nestable; each Begin needs its End.
    void BeginUndoGroup();
    void EndUndoGroup();
    bool InUndoGroup() const { return m_undoGroup > 0; }

    // Clipboard: plain text, Unicode text, the document stream and pictures; a paste also
    // takes what the foreign reader reads (RTF, HTML).
    void Copy() { copy(); }
    void Cut() { cut(); }
    void Paste() { paste(); }
    static QString RVFMimeType();
    // The default paste of a clipboard content at the caret as one undo step, without
    // OnPaste: the editor's own format, then what the foreign reader takes, then a picture,
    // then plain text. A format that cannot be read gives way to the next; the format
    // pasted is returned (None when nothing was, and the document is as it was).
    RVPasteFormat PasteMimeData(const QMimeData &source);
    static void SetForeignPasteReader(RVForeignPasteReader reader);
    static const RVForeignPasteReader &ForeignPasteReader();

    // Events.
    std::function<void()> OnChange;
    std::function<void()> OnCurTextStyleChanged;
    // A double click: the innermost editor, the item clicked, the word selected and its style.
    std::function<void(RVEditorBase &editor, int itemNo, const QString &clickedWord, int styleNo)> OnRVDblClick;
    // Ctrl+click on a link: the link's item in its innermost editor.
    std::function<void(RVEditorBase &editor, int itemNo)> OnJump;
    // The item under the mouse in its innermost editor; editor nullptr and -1 over none.
    std::function<void(RVEditorBase *editor, int itemNo)> OnRVMouseMove;
    // Clicks on a control, naming the innermost editor (a cell's) and the control's item.
    std::function<void(RVEditorBase &editor, int itemNo, RVControl *control)> OnControlClick;
    std::function<void(RVEditorBase &editor, int itemNo, RVControl *control)> OnControlDblClick;
    // A control was resized (ResizeControl or the mouse).
    std::function<void(RVEditorBase &editor, int itemNo, RVControl *control)> OnControlResized;
    // Style conversion: the new style for a style of the selection (leave it to keep it).
    std::function<void(RVEditorBase &editor, int styleNo, int &newStyleNo, int code)> OnStyleConversion;
    // Live spelling: set misspelled for a word that is not right.
    std::function<void(const QString &word, int styleNo, bool &misspelled)> OnSpellingCheck;
    RVControlActionHandler OnControlAction;
    std::function<void(const QMimeData &data, bool &doDefault)> OnPaste;
    std::function<void()> OnEnter;

    RVTextMapping &Mapping() const { return *m_map; }
    // The scope of the innermost cell holding the caret (the document when none).
    RVEditorBase &InnermostEditor();

    // ---- editor-wide hooks ----
    // Builds stored controls for LoadRVF (unless its options name their own),
    // InsertRVFFromStream, AppendRVF and paste. New editors start with the default.
    RVLoadControlHandler LoadControl;
    static void SetDefaultLoadControl(RVLoadControlHandler handler);
    // Layout (Format) and restyling (style conversion) failures go to this hook instead of
    // escaping; without a hook they are raised as before.
    static void SetFailureHook(RVFailureHandler handler);
    static const RVFailureHandler &FailureHook();
    // The text item class of every editor: asked over text items for the mouse cursor.
    static void SetTextItemMouseMove(RVTextItemMouseMoveHandler handler);
    // The horizontal line at the caret (innermost scope).
    bool GetCurrentBreakInfo(RVBreakInfo &info, QString &tag);
    bool SetCurrentBreakInfo(const RVBreakInfo &info, const QString &tag);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool event(QEvent *e) override;

private:
    // Typed text: characters typed one after another at the caret join one undo step until
    // the caret moves, the style changes, another edit comes between or the author pauses.
    bool TypeText(const QString &text);
    int m_typingEnd = -1;
    int m_typingSteps = -1;
    int m_typingStyle = -1;
    qint64 m_typingAt = 0;
    // Runs fn; an error goes to the failure hook (routine named) when there is one.
    void Guarded(const char *routine, const std::function<void()> &fn);
    void FormatUnguarded();
    void ApplyStyleConversionUnguarded(int code);
    friend class RVEditorBase;
    friend class RVSpellHighlighter;
    friend class RVStoredItemUndo;
    // A run or paragraph whose format must change (Format, renumbering).
    struct FormatChange {
        enum Kind { Chars, Block, BlockChars } What;
        int From, To;
        QTextFormat Format; // set, or merged for BlockChars
    };
    // The runs and paragraphs whose look differs from the style sheet's (styles beyond the
    // sheet become 0).
    std::vector<FormatChange> OutdatedFormats() const;
    void ApplyFormatChanges(const std::vector<FormatChange> &changes);
    // Changes text styles of the selection by a map (ApplyTextStyle, style conversion).
    void MapSelectionStyles(const std::function<int(int)> &map);
    // Runs a change that must not count as an edit of the user (Format, renumbering).
    void Quietly(const std::function<void()> &fn);
    void ApplyBackground();
    // Notes the formats nothing refers to once the undo history is gone: Qt keeps every
    // format it has seen, and only those an undo step may use matter for renumbering.
    void NoteUnreferencedFormats();
    std::vector<bool> m_unreferencedFormats;
    // Position of the object character of a non-text item, or -1.
    int ObjectPosition(const RVScope &scope, int itemNo) const;
    // The object character under a viewport point, or -1.
    int ObjectAtPoint(const QPoint &viewportPos) const;
    QRect ObjectRect(int qtPos) const;
    // Innermost editor and item number of a document position.
    RVEditorBase &EditorAt(int qtPos, int &itemNo, int &offset) const;
    // Changes the payload of the item with the id (its object or first character at pos) as
    // one undo step: redo is applied now. Without relayout the item is only drawn again (a
    // change that leaves its size as it is).
    void ChangePayload(int id, int pos, int length, const std::function<void(RVItem &)> &undo,
                       const std::function<void(RVItem &)> &redo, bool relayout = true);
    void FireAfterLoadFrom(int firstNewId);
    int ResizableSelectedControl() const;
    void FireControlResized(int qtPos);
    const std::vector<RVMappedItem> &PositionsOf(const RVScope &scope) const;
    // The items of a scope as read at the last change (read once per change, not per item).
    const RVDocument &ItemsOf(const RVScope &scope) const;
    RVScope ScopeAt(int qtPos, int level) const;
    // Whether typing may change the text between two positions (protection).
    bool CanEditRange(int from, int to, bool inserting) const;
    QTextCharFormat TypingFormat(int pos);
    bool InsertItemsAtCaret(const RVDocument &doc, bool styleSheetsDiffer);
    void ContentsChanged();
    void CaretMoved();
    QTextCharFormat FormatBeforeTables(const QTextBlock &block) const;
    bool InsideLink(const QTextCursor &at) const;
    int StyleBesideLink(const QTextCursor &at, int linkStyle);
    // Calls fn(item number in its scope, item id, control) for every control item.
    void ForEachControl(const RVScope &scope, const std::function<void(int, int, RVControl *)> &fn) const;
    void FireControlActions(RVControlAction action, const RVControlActionHandler &handler);
    // Control actions of edits, undo and redo: compares the controls in the document with
    // those seen before the change.
    void TrackControls(int pos, int removed, int added);
    // While an edit that changes only formats ends: the control scan is left out.
    bool m_formatOnlyEdit = false;
    void ResetControlTracking();
    // Raises rvcaDestroyInUndoList for the held controls (only those redo would bring back).
    void DropHeldControls(bool redoSideOnly);
    std::vector<std::pair<QTextTable *, QTextTableCell>> TableChain(int qtPos) const;
    RVEditorBase *CellEditorAt(int depth, QTextTable *table, int row, int col) const;

    std::unique_ptr<RVTextMapping> m_map;
    int m_curTextStyle = 0;
    int m_undoLimit = -1;
    int m_bidiMode = 0; // rvbdUnspecified
    mutable bool m_positionsValid = false;
    // What was read of each scope since the last change: the positions of its items, and the
    // items themselves once asked for. Entries are refreshed in place (callers hold
    // references to the positions); a generation tells whether an entry is current.
    struct ScopeRead {
        quint64 PositionsGeneration = 0, ItemsGeneration = 0, StoreGeneration = 0;
        std::vector<RVMappedItem> Where;
        RVDocument Items;
        bool HasItems = false;
    };
    ScopeRead &ReadOf(const RVScope &scope, bool withItems) const;
    mutable std::map<std::tuple<QTextTable *, int, int>, ScopeRead> m_reads;
    mutable quint64 m_positionsGeneration = 1; // raised by every change of the content
    mutable quint64 m_itemsGeneration = 1;     // raised too by a change of an item's tag alone
    // A tag set that cannot move an item boundary: positions stay current.
    bool m_tagOnlyEdit = false;
    // Cell editors by cell; they live as long as the content.
    mutable std::map<std::tuple<QTextTable *, int, int>, std::unique_ptr<RVCellEditor>> m_cells;
    int m_pressedControl = -1;
    bool m_building = false;
    // Controls in the document by item id: item number in its scope, control.
    std::map<int, std::pair<int, RVControl *>> m_liveControls;
    // Controls an edit, undo or redo took out, which undo or redo may bring back.
    struct HeldControl {
        int ItemNo;
        RVControl *Control;
        bool OnRedoSide; // taken out by undo: only redo brings it back
    };
    std::map<int, HeldControl> m_heldControls;
    QImage m_background;
    class RVSpellHighlighter *m_speller = nullptr;
    // Resizing a control with the mouse: its object position, the size while dragging.
    int m_resizing = -1;
    QPoint m_resizeOrigin;
    QSize m_resizeStart, m_resizeNow;
    int m_undoSteps = 0;        // undo steps when the controls were last compared
    int m_undoGroup = 0;        // depth of BeginUndoGroup
    QTextCursor m_groupCursor;  // holds the open edit block of the group
    bool m_commandAdded = false; // a new undo command since then (an edit, not a redo)
};

} // namespace qv
