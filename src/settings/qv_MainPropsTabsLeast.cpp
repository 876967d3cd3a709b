#include "settings/qv_MainPropsTabsLeast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv {

namespace {

template <class T> T *Named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QGroupBox *Group(QWidget *parent, QVBoxLayout *lay, const char *name, const QString &title)
{
    auto *g = Named<QGroupBox>(parent, name);
    g->setTitle(title);
    new QFormLayout(g);
    lay->addWidget(g);
    return g;
}

template <class T> T *Row(QGroupBox *g, const char *name, const QString &caption)
{
    auto *w = Named<T>(g, name);
    static_cast<QFormLayout *>(g->layout())->addRow(caption, w);
    return w;
}

} // namespace

TfrmMainPropsHtmlHelp::TfrmMainPropsHtmlHelp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMainPropsHtmlHelp"));
    pnlHtmlHelp = Named<QWidget>(this, "pnlHtmlHelp");
    auto *lay = new QVBoxLayout(pnlHtmlHelp);
    grpPPBackColor = Group(pnlHtmlHelp, lay, "grpPPBackColor", QStringLiteral("Background Color"));
    cobPPColor = Row<QComboBox>(grpPPBackColor, "cobPPColor", QString());
    grpPPBackImage = Group(pnlHtmlHelp, lay, "grpPPBackImage", QStringLiteral("Background Image"));
    pnlPPBackImage = Row<QWidget>(grpPPBackImage, "pnlPPBackImage", QString());
    fldPPBackImage = Row<QLineEdit>(grpPPBackImage, "fldPPBackImage", QString());
    grpPPExternal = Group(pnlHtmlHelp, lay, "grpPPExternal", QStringLiteral("External File"));
    pnlPPExternal = Row<QWidget>(grpPPExternal, "pnlPPExternal", QString());
    fldPPExternalFile = Row<QLineEdit>(grpPPExternal, "fldPPExternalFile", QString());
    RzGroupBox2 = Group(pnlHtmlHelp, lay, "RzGroupBox2", QString());
    grpContents = Group(pnlHtmlHelp, lay, "grpContents", QStringLiteral("Contents"));
    fldPPImage = Row<QLineEdit>(grpContents, "fldPPImage", QStringLiteral("Image:"));
    fldPPWindow = Row<QComboBox>(grpContents, "fldPPWindow", QStringLiteral("Window:"));
    fldPPAlt = Row<QLineEdit>(grpContents, "fldPPAlt", QStringLiteral("Alt:"));
    fldPPFrame = Row<QLineEdit>(grpContents, "fldPPFrame", QStringLiteral("Frame:"));
    xbxHeadingIsEditable = Named<QCheckBox>(pnlHtmlHelp, "xbxHeadingIsEditable");
    xbxHeadingIsEditable->setText(QStringLiteral("This Heading is Editable"));
    lay->addWidget(xbxHeadingIsEditable);
    lay->addStretch(1);
}

TfrmMainPropsWinHelp::TfrmMainPropsWinHelp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMainPropsWinHelp"));
    pnlWinHelp = Named<QWidget>(this, "pnlWinHelp");
    auto *lay = new QVBoxLayout(pnlWinHelp);
    grpContents = Group(pnlWinHelp, lay, "grpContents", QStringLiteral("Contents"));
    fldPP32HelpFile = Row<QLineEdit>(grpContents, "fldPP32HelpFile", QStringLiteral("Help File:"));
    fldPP32Window = Row<QComboBox>(grpContents, "fldPP32Window", QStringLiteral("Window:"));
    fldPP32Macro = Row<QLineEdit>(grpContents, "fldPP32Macro", QStringLiteral("Macro:"));
    fldPPBrowseName = Row<QLineEdit>(grpContents, "fldPPBrowseName", QStringLiteral("Browse Name:"));
    fldPPBrowseID = Row<QLineEdit>(grpContents, "fldPPBrowseID", QStringLiteral("Browse ID:"));
    grpFootnotes = Group(pnlWinHelp, lay, "grpFootnotes", QStringLiteral("Footnotes"));
    fldPPAFootnote = Row<QLineEdit>(grpFootnotes, "fldPPAFootnote", QStringLiteral("A Footnote:"));
    fldPPBFootnote = Row<QLineEdit>(grpFootnotes, "fldPPBFootnote", QStringLiteral("B Footnote:"));
    fldPPTopicMacro = Row<QLineEdit>(grpFootnotes, "fldPPTopicMacro", QStringLiteral("Topic Macro:"));
    fldPPCustomChar = Row<QLineEdit>(grpFootnotes, "fldPPCustomChar", QStringLiteral("Custom Character:"));
    fldPPCustomText = Row<QLineEdit>(grpFootnotes, "fldPPCustomText", QStringLiteral("Custom Text:"));
    lay->addStretch(1);
}

QList<QWidget *> TfrmMainPropsWinHelp::ColouredFields() const
{
    return {fldPP32HelpFile, fldPP32Window, fldPP32Macro, fldPPBrowseName, fldPPBrowseID,
            fldPPAFootnote,  fldPPBFootnote, fldPPTopicMacro, fldPPCustomChar, fldPPCustomText};
}

} // namespace qv
