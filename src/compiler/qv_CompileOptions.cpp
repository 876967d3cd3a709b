#include "compiler/qv_CompileOptions.h"

namespace qv {

namespace {
QString StoredYesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }
} // namespace

TPocketPCOptions TPocketPCOptions::Read(const TReadProperty &property)
{
    auto notNo = [&](int n) { return property(n) != QLatin1String("No"); };
    TPocketPCOptions o;
    const QString file = property(18);
    o.FileName = file.size() <= 1 ? property(7) + QStringLiteral(".htm") : file;
    o.Version20 = property(99) == QLatin1String("2.0");
    o.AutoCreateContents = notNo(100);
    o.ContentsTopic = property(101);
    o.Index = notNo(102);
    o.Keywords = notNo(103);
    o.LinkFile = notNo(104);
    o.Display = notNo(110);
    o.SaveAsUtf8 = notNo(219);
    o.ImagesFolder = property(126);
    o.LinkToContents = property(127) == QLatin1String("Yes");
    o.LinkToIndex = property(128) == QLatin1String("Yes");
    return o;
}

void TPocketPCOptions::Store(const TWriteProperty &setProperty) const
{
    setProperty(18, FileName);
    setProperty(99, Version20 ? QStringLiteral("2.0") : QStringLiteral("2002"));
    setProperty(100, StoredYesNo(AutoCreateContents));
    setProperty(101, ContentsTopic);
    setProperty(102, StoredYesNo(Index));
    setProperty(103, StoredYesNo(Keywords));
    setProperty(104, StoredYesNo(LinkFile));
    setProperty(110, StoredYesNo(Display));
    setProperty(219, StoredYesNo(SaveAsUtf8));
    setProperty(126, ImagesFolder);
    setProperty(127, StoredYesNo(LinkToContents));
    setProperty(128, StoredYesNo(LinkToIndex));
}

} // namespace qv
