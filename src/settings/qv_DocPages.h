#pragma once
// The four document pages of the printed-document options that look like a sheet of
// paper: the front cover, foreword, appendix and back cover. Each holds one editor on a
// white page with margin strips, inside a scroll box; the options dialog takes the form's
// top panel.

#include <QWidget>
#include <functional>

class QFrame;
class QScrollArea;

namespace qv {

class RVControl;
class RichViewEdit;

class TfrmDocPaper : public QWidget {
    Q_OBJECT
public:
    TfrmDocPaper(const char *formName, const char *editorName, QWidget *parent = nullptr);

    QWidget *pnlMain = nullptr;
    QScrollArea *sbPaper = nullptr;
    QWidget *pnlPage = nullptr;
    QFrame *pnlLeft = nullptr, *pnlRight = nullptr, *pnlTop = nullptr, *pnlBottom = nullptr;
    RichViewEdit *Editor = nullptr;
    // Told of every hot image the editor reads (after a load or an insert of a stream).
    std::function<void(RVControl *control)> OnImageLoaded;

    void FormCreate() {}
    // Draws the margin strips' borders dotted (or solid).
    void SetDottedMargins(bool dotted);
    // Scrolls the editor into view inside the scroll box.
    void ScrollEditorIntoView();

protected:
    // The control handler after loading, one behaviour for the four pages.
    void ControlAction(int action, RVControl *control);
};

class TfrmDocFC : public TfrmDocPaper {
    Q_OBJECT
public:
    explicit TfrmDocFC(QWidget *parent = nullptr);
    RichViewEdit *rvFrontCover = nullptr;
    void rvFrontCoverControlAction(int action, RVControl *control) { ControlAction(action, control); }
};

class TfrmDocFW : public TfrmDocPaper {
    Q_OBJECT
public:
    explicit TfrmDocFW(QWidget *parent = nullptr);
    RichViewEdit *rvForeword = nullptr;
    void rvForewordControlAction(int action, RVControl *control) { ControlAction(action, control); }
};

class TfrmDocAP : public TfrmDocPaper {
    Q_OBJECT
public:
    explicit TfrmDocAP(QWidget *parent = nullptr);
    RichViewEdit *rvAppendix = nullptr;
    void rvAppendixControlAction(int action, RVControl *control) { ControlAction(action, control); }
};

class TfrmDocBC : public TfrmDocPaper {
    Q_OBJECT
public:
    explicit TfrmDocBC(QWidget *parent = nullptr);
    RichViewEdit *rvBackCover = nullptr;
    void rvBackCoverControlAction(int action, RVControl *control) { ControlAction(action, control); }
};

// The style sheet each document editor starts with: text style "Normal" (Arial), paragraph
// style "Left", list style "Bullets".
std::shared_ptr<class RVStyle> MakeDocEditorStyle();
// The editors' common settings (tab key, page breaks, clipboard formats ...).
void SetUpDocEditor(RichViewEdit &editor);

} // namespace qv
