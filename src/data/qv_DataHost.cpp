/*
 * Supplies the host defaults that need real work: the projects folder, the temporary file's name,
 * the index lookup and the context-string rules. The folder and the rules live outside the host
 * object, so what one host sets is seen by others.
 */
#include "data/qv_DataHost.h"

#include "common/qv_ContextStrings.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/system/Paths.h"
#include "platform/system/SystemInfo.h"

#include <QDir>

namespace qv {

// The member is a reference, so the assignment below fills the shared folder; a later host finds
// it set and keeps it.
TDataHost::TDataHost() : ProjectsFolder(qv::ProjectsFolder)
{
    if (ProjectsFolder.isEmpty())
        ProjectsFolder = DocumentsFolder() + QStringLiteral("/Quorvane Projects v9/");
}

TDataHost::~TDataHost() = default;

QString TDataHost::MakeTempFileName()
{
    // Without a projects folder the bare name would land in whatever folder the program was
    // started from: the program's temporary folder takes it instead.
    QString folder = ProjectsFolder;
    if (folder.isEmpty())
        folder = TempFolder.isEmpty() ? QDir::tempPath() : TempFolder;
    return IncludeTrailingSlash(folder) + QStringLiteral("QVTempFile.txt");
}

QString TDataHost::IndexParentKeyword(const QString &keyword, bool *found)
{
    *found = false;
    // Without a data module the answer is an empty parent with found left false.
    return dm ? dm->IndexParentFromKeys(keyword, found) : QString();
}

void TDataHost::LoadCSRules()
{
    try {
        // Space removal is on unless the property says "No", so an empty value turns it on; the
        // other switches need an exact "Yes".
        CSRemoveSpaces = GetProjectProperty(pp::CSRemoveSpaces) != u"No";
        CSSpacesToHyphen = GetProjectProperty(pp::CSSpacesToHyphen) == u"Yes";
        CSSpacesToUnderscore = GetProjectProperty(pp::CSSpacesToUnderscore) == u"Yes";
        CSUpperCase = GetProjectProperty(pp::CSUpperCase) == u"Yes";
        CSHyphenAsSpace = GetProjectProperty(pp::CSHyphenAsSpace) == u"Yes";
        CSLowerCase = GetProjectProperty(pp::CSLowerCase) == u"Yes";
        CSPrefix = GetProjectProperty(pp::CSPrefix);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadCSRules exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
