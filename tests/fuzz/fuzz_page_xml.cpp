#include "FuzzTarget.h"

#include "platform/richtext/RVStream.h"
#include "translation/qv_TrXmlFiles.h"

// A page XML file as "Load Page From..." > "XML" reads it: the file refused unless its root
// is "topic" and it holds the scrolling region; each region without its hot images' pictures
// and unused styles, handed over as a stream, and the list bullets of its sheet repaired.
QV_FUZZ_TARGET(page_xml)
{
    qv::TTrXmlDocumentFile file =
        qv::TTrXmlDocumentFile::Read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!file.IsOurs() || !file.Child(QStringLiteral("helptextscroll")))
        return;
    for (const char *name : {"helptextnonscroll", "helptextscroll"}) {
        qv::TTrXmlChildIn *child = file.Child(QLatin1String(name));
        if (!child)
            continue;
        qv::RVDocument doc = std::move(child->Doc);
        qv::ClearHotImagePictures(doc);
        doc.DeleteUnusedStyles(true, true, true);
        qv::RVDocument editor;
        qv::RVStream::LoadRVF(qv::RVStream::SaveRVF(doc), editor);
        qv::RepairListBullets(editor.Style());
    }
}
