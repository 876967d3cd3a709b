#include "FuzzTarget.h"

#include "import/qv_HhcReader.h"
#include "import/qv_HhkReader.h"

// The contents (.hhc) and index (.hhk) readers of the HTML Help import over the same text,
// once as files of a project's folder and once as files unpacked from a compiled file.
QV_FUZZ_TARGET(sitemap)
{
    const QString text = qv::DecodeSitemapText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString base = qv::fuzz::ScratchFolder() + QStringLiteral("/source/");
    qv::THtmlHelpSource project;
    project.HhpFile = base + QStringLiteral("Guide.hhp");
    qv::THtmlHelpSource compiled;
    compiled.ChmFile = base + QStringLiteral("Guide.chm");
    compiled.UnpackFolder = base;
    for (const qv::THtmlHelpSource *source : {&project, &compiled}) {
        const std::vector<qv::THhcEntry> entries = qv::ReadHhcEntries(text, *source, base);
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].Parent >= int(i) || entries[i].Parent < -1)
                __builtin_trap(); // an entry lies under one read before it
        for (const qv::THhkLink &link : qv::ReadHhkLinks(text, *source, base))
            if (link.Keyword.isEmpty())
                __builtin_trap();
    }
    // The same bytes as a compiled file's binary index and its topic tables, cut in five.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype part = bytes.size() / 5;
    for (const qv::THhkLink &link : qv::ReadBinaryIndex(bytes.left(part * 2), bytes.mid(part * 2, part), bytes.mid(part * 3, part / 2),
                                                        bytes.mid(part * 3 + part / 2, part), bytes.mid(part * 4 + part / 2)))
        if (link.Keyword.isEmpty() || link.ContextString.isEmpty())
            __builtin_trap();
}
