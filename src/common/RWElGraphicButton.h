/*
 * Provides a QFrame whose extra state is a large set of public fields, nearly all of them also Qt
 * properties over the same storage, so a loader can assign them by name. Writing a field has no
 * side effects; SetGlyph is the exception, as it also requests a repaint. The names begin with a
 * capital and stay separate from QWidget's own lower-case properties: setting Font or Cursor here
 * leaves the widget's font and cursor unchanged. Pointers are borrowed, so the objects behind them
 * must outlive their use through this panel.
 */
#pragma once
// A background panel that accepts the property set of a graphic button so that form
// designs saved with this class name load. It draws none of them: every value is stored
// as it is given. Glyph keeps the given bitmap itself, not a copy.

#include <QAction>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QString>

namespace qv {

class TElGraphicButton : public QFrame {
    Q_OBJECT
public:
    // Enumerator names are part of the saved form's vocabulary, as the property system can look
    // them up as text; renaming one makes designs that use the old name fail to set it.
    enum class TElTextDrawType { tdtNormal, tdtShadowed, tdtRaised };
    Q_ENUM(TElTextDrawType)
    enum class TPopupPlace { ppDown, ppRight };
    // Registers the names with the meta-object, so setProperty("PopupPlace", "ppRight") stores
    // TPopupPlace::ppRight.
    Q_ENUM(TPopupPlace)

private:
    // The property type is a pointer, so a by-name write needs a QVariant holding QPixmap*, not a
    // QPixmap value. The private section does not hide these declarations: the property system
    // ignores C++ access.
    Q_PROPERTY(QPixmap *Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(QAction * Action MEMBER Action)
    Q_PROPERTY(bool AdjustSpaceForGlyph MEMBER AdjustSpaceForGlyph)
    Q_PROPERTY(bool AllowUp MEMBER AllowUp)
    Q_PROPERTY(bool BackgroundDrawBorder MEMBER BackgroundDrawBorder)
    Q_PROPERTY(bool Cancel MEMBER Cancel)
    Q_PROPERTY(bool ChangeDisabledText MEMBER ChangeDisabledText)
    Q_PROPERTY(bool DisableAutoPopup MEMBER DisableAutoPopup)
    Q_PROPERTY(bool Down MEMBER Down)
    Q_PROPERTY(bool Flat MEMBER Flat)
    Q_PROPERTY(bool ImageIsAlphaBlended MEMBER ImageIsAlphaBlended)
    Q_PROPERTY(bool IsHTML MEMBER IsHTML)
    Q_PROPERTY(bool IsSwitch MEMBER IsSwitch)
    Q_PROPERTY(bool MoneyFlat MEMBER MoneyFlat)
    Q_PROPERTY(bool OldStyled MEMBER OldStyled)
    Q_PROPERTY(bool ParentColor MEMBER ParentColor)
    Q_PROPERTY(bool ParentFont MEMBER ParentFont)
    Q_PROPERTY(bool ParentShowHint MEMBER ParentShowHint)
    Q_PROPERTY(bool ShadowFollowsColor MEMBER ShadowFollowsColor)
    Q_PROPERTY(bool ShadowsUseCustom MEMBER ShadowsUseCustom)
    Q_PROPERTY(bool ShortCutsEnabled MEMBER ShortCutsEnabled)
    Q_PROPERTY(bool ShowBorder MEMBER ShowBorder)
    Q_PROPERTY(bool ShowGlyph MEMBER ShowGlyph)
    Q_PROPERTY(bool ShowHint MEMBER ShowHint)
    Q_PROPERTY(bool ShowText MEMBER ShowText)
    Q_PROPERTY(bool ThinFrame MEMBER ThinFrame)
    Q_PROPERTY(bool Transparent MEMBER Transparent)
    Q_PROPERTY(bool UseArrow MEMBER UseArrow)
    Q_PROPERTY(bool UseIcon MEMBER UseIcon)
    Q_PROPERTY(bool UseImageList MEMBER UseImageList)
    Q_PROPERTY(bool UseXPThemes MEMBER UseXPThemes)
    Q_PROPERTY(int Align MEMBER Align)
    Q_PROPERTY(int Alignment MEMBER Alignment)
    Q_PROPERTY(QString ArrowClickSound MEMBER ArrowClickSound)
    Q_PROPERTY(QString ClickSound MEMBER ClickSound)
    Q_PROPERTY(QString DownSound MEMBER DownSound)
    Q_PROPERTY(QString SoundMap MEMBER SoundMap)
    Q_PROPERTY(QString UpSound MEMBER UpSound)
    Q_PROPERTY(QPixmap Background READ GetBackground WRITE SetBackground)
    Q_PROPERTY(QPixmap DownBackground READ GetDownBackground WRITE SetDownBackground)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(quint32 Color MEMBER Color)
    Q_PROPERTY(quint32 LinkColor MEMBER LinkColor)
    Q_PROPERTY(quint32 MoneyFlatActiveColor MEMBER MoneyFlatActiveColor)
    Q_PROPERTY(quint32 MoneyFlatDownColor MEMBER MoneyFlatDownColor)
    Q_PROPERTY(quint32 MoneyFlatInactiveColor MEMBER MoneyFlatInactiveColor)
    Q_PROPERTY(quint32 ShadowBtnDkShadow MEMBER ShadowBtnDkShadow)
    Q_PROPERTY(quint32 ShadowBtnHighlight MEMBER ShadowBtnHighlight)
    Q_PROPERTY(quint32 ShadowBtnShadow MEMBER ShadowBtnShadow)
    Q_PROPERTY(int Cursor MEMBER Cursor)
    Q_PROPERTY(QObject * DisabledImages MEMBER DisabledImages)
    Q_PROPERTY(QObject * DownImages MEMBER DownImages)
    Q_PROPERTY(QObject * HotImages MEMBER HotImages)
    Q_PROPERTY(QObject * Images MEMBER Images)
    Q_PROPERTY(int DockOrientation MEMBER DockOrientation)
    Q_PROPERTY(int DragKind MEMBER DragKind)
    Q_PROPERTY(QFont Font MEMBER Font)
    Q_PROPERTY(int GroupIndex MEMBER GroupIndex)
    Q_PROPERTY(int ImageIndex MEMBER ImageIndex)
    Q_PROPERTY(int Margin MEMBER Margin)
    Q_PROPERTY(int NumGlyphs MEMBER NumGlyphs)
    Q_PROPERTY(int Spacing MEMBER Spacing)
    Q_PROPERTY(QIcon Icon READ GetIcon WRITE SetIcon)
    Q_PROPERTY(int Layout MEMBER Layout)
    Q_PROPERTY(QMenu * LinkPopupMenu MEMBER LinkPopupMenu)
    Q_PROPERTY(QMenu * PopupMenu MEMBER PopupMenu)
    Q_PROPERTY(QMenu * PullDownMenu MEMBER PullDownMenu)
    Q_PROPERTY(int LinkStyle MEMBER LinkStyle)
    Q_PROPERTY(int ModalResult MEMBER ModalResult)
    Q_PROPERTY(TPopupPlace PopupPlace MEMBER PopupPlace)
    Q_PROPERTY(TElTextDrawType TextDrawType MEMBER TextDrawType)

public:
    explicit TElGraphicButton(QWidget *parent = nullptr);

    // Returns the caller's own bitmap, or null when none is set. Changes made through the pointer
    // affect the shared bitmap and request no repaint.
    QPixmap *Glyph() const { return m_glyph; }
    // Ownership stays with the caller, and the previous bitmap is not deleted. Pass null before
    // destroying the current one, or Glyph() would return a dangling pointer.
    void SetGlyph(QPixmap *glyph);

    // A plain pointer with no connection behind it: the action is not triggered by clicks here,
    // and the field is not reset when the action is destroyed.
    QAction *Action = nullptr;
    bool AdjustSpaceForGlyph = false;
    bool AllowUp = false;
    bool BackgroundDrawBorder = false;
    bool Cancel = false;
    bool ChangeDisabledText = false;
    bool DisableAutoPopup = false;
    // Stored state only. Neither AllowUp nor GroupIndex acts on it, so setting it on one panel
    // does not release others with the same GroupIndex.
    bool Down = false;
    bool Flat = false;
    bool ImageIsAlphaBlended = false;
    bool IsHTML = false;
    bool IsSwitch = false;
    bool MoneyFlat = false;
    bool OldStyled = false;
    bool ParentColor = false;
    bool ParentFont = false;
    bool ParentShowHint = false;
    bool ShadowFollowsColor = false;
    bool ShadowsUseCustom = false;
    bool ShortCutsEnabled = false;
    bool ShowBorder = false;
    bool ShowGlyph = false;
    bool ShowHint = false;
    bool ShowText = false;
    bool ThinFrame = false;
    bool Transparent = false;
    bool UseArrow = false;
    bool UseIcon = false;
    bool UseImageList = false;
    bool UseXPThemes = false;
    // Held as a plain int, unlike the two registered enums: a by-name write of an enumerator's
    // text fails to convert and leaves the value as it was. A loader has to turn such names into
    // numbers first.
    int Align = 0;
    int Alignment = 0;
    QString ArrowClickSound;
    QString ClickSound;
    QString DownSound;
    QString SoundMap;
    QString UpSound;
    QPixmap Background;
    // QPixmap and QIcon have no equality operator, which the setter generated for a MEMBER
    // property can need, so these properties go through accessors. The getter returns a copy;
    // painting on it leaves the stored picture unchanged.
    QPixmap GetBackground() const { return Background; }
    void SetBackground(const QPixmap &v) { Background = v; }
    QPixmap DownBackground;
    QPixmap GetDownBackground() const { return DownBackground; }
    void SetDownBackground(const QPixmap &v) { DownBackground = v; }
    QString Caption;
    // Raw 32-bit values: nothing here converts them to QColor or fixes a channel order, so a
    // reader must know the order the writer used.
    quint32 Color = 0;
    quint32 LinkColor = 0;
    quint32 MoneyFlatActiveColor = 0;
    quint32 MoneyFlatDownColor = 0;
    quint32 MoneyFlatInactiveColor = 0;
    quint32 ShadowBtnDkShadow = 0;
    quint32 ShadowBtnHighlight = 0;
    quint32 ShadowBtnShadow = 0;
    int Cursor = 0;
    // The image sources are generic QObject pointers, so a user has to cast them to the type it
    // expects and check the result.
    QObject *DisabledImages = nullptr;
    QObject *DownImages = nullptr;
    QObject *HotImages = nullptr;
    QObject *Images = nullptr;
    int DockOrientation = 0;
    int DragKind = 0;
    QFont Font;
    int GroupIndex = 0;
    // Starts at 0 rather than -1, so an index that was never set looks the same as an explicit
    // first image.
    int ImageIndex = 0;
    int Margin = 0;
    int NumGlyphs = 0;
    int Spacing = 0;
    QIcon Icon;
    QIcon GetIcon() const { return Icon; }
    void SetIcon(const QIcon &v) { Icon = v; }
    int Layout = 0;
    QMenu *LinkPopupMenu = nullptr;
    QMenu *PopupMenu = nullptr;
    QMenu *PullDownMenu = nullptr;
    int LinkStyle = 0;
    // Setting this closes no dialog; it is a number for other code to read.
    int ModalResult = 0;
    TPopupPlace PopupPlace = TPopupPlace::ppDown;
    TElTextDrawType TextDrawType = TElTextDrawType::tdtNormal;

private:
    // Borrowed, never deleted here; kept private so that changes go through SetGlyph and its
    // repaint request.
    QPixmap *m_glyph = nullptr;
};

} // namespace qv
