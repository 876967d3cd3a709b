/*
 * Gives numbered access to the property stores and turns their failures into log entries: a failed
 * read yields an empty string, a refused write leaves the store as it was. Most accessors are one
 * call to the shared Get or Set helper; the current page's getter has its own path, which reloads
 * the store and reads again.
 */
#include "data/qv_ProjectProperties.h"

#include "common/qv_Log.h"
#include "platform/system/Exception.h"

namespace qv {

namespace {

QString Get(TPropertyStore &st, int n, const char *routine)
{
    try {
        return st.Get(n);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION - %1: %2").arg(QLatin1String(routine), QString::fromUtf8(e.what())));
        return {};
    }
}

void Set(TPropertyStore &st, int n, const QString &value, const char *routine)
{
    if (!st.Set(n, value)) {
        // Set returns only false, so the reason is worked out here: it refuses a negative number
        // or a line break, hence a number of 0 or more means the text was refused.
        const QString why = n < 0 ? QStringLiteral("Property number %1 is out of range").arg(n)
                                  : QStringLiteral("Property %1 refused: the value holds a line break").arg(n);
        SiMain().LogError(QStringLiteral("EXCEPTION - %1: %2").arg(QLatin1String(routine), why));
    }
}

} // namespace

QString TProjectProperties::GetProjectProperty(int n) { return Get(rvProperties, n, "GetProjectProperty"); }
void TProjectProperties::SetProjectProperty(int n, const QString &v) { Set(rvProperties, n, v, "SetProjectProperty"); }
QString TProjectProperties::GetTrProjectProperty(int n) { return Get(rvTrProperties, n, "GetTrProjectProperty"); }
void TProjectProperties::SetTrProjectProperty(int n, const QString &v) { Set(rvTrProperties, n, v, "SetTrProjectProperty"); }

// A number past the end is no failure, since the store answers it with an empty string; only an
// exception leads to the reload.
QString TProjectProperties::GetPageProperty(int n)
{
    try {
        return rvPageProperties.Get(n);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION - GetPageProperty(%1): %2").arg(n).arg(QString::fromUtf8(e.what())));
    }
    try {
        if (ReloadPageProperties)
            ReloadPageProperties(PageIsPopup);
        const QString v = rvPageProperties.Get(n);
        SiMain().LogMessage(QStringLiteral("GOT IT!: ") + v);
        return v;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION - 2nd Try GetPageProperty: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

void TProjectProperties::SetPageProjectProperty(int n, const QString &v)
{
    Set(rvPageProperties, n, v, "SetPageProjectProperty");
}

QString TProjectProperties::GetTranslationPageProperty(int n)
{
    return Get(rvTranslationPageProperties, n, "GetTranslationPageProperty");
}

void TProjectProperties::SetTranslationPageProperty(int n, const QString &v)
{
    // Not an error: Set grows the store. With 3 items, writing number 5 adds items 3, 4 and 5.
    if (n >= rvTranslationPageProperties.Count())
        SiMain().LogMessage(QStringLiteral("SetTranslationPageProperty - count = %1").arg(rvTranslationPageProperties.Count()));
    Set(rvTranslationPageProperties, n, v, "SetTranslationPageProjectProperty");
}

void TProjectProperties::ClearAll()
{
    // Clear leaves the modified flag alone, so it is lowered separately; otherwise an emptied
    // store would still report changes.
    for (TPropertyStore *st : {&rvProperties, &rvTrProperties, &rvPageProperties, &rvPageProperties2, &rvTranslationPageProperties}) {
        st->Clear();
        st->SetModified(false);
    }
    StoredProjectItems.clear();
    StoredTrProjectItems.clear();
    StoredProjectName.clear();
}

} // namespace qv
