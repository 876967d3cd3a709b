#include "translation/qv_TrXmlFiles.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_HotImage.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVXml.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QFileInfo>

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qv {

namespace {

const QString kRoot = QStringLiteral("topic");
const QString kCrLf = QStringLiteral("\r\n");

QByteArray ReadWholeFile(const QString &fileName, bool *ok)
{
    QFile f(fileName);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

thread_local TTrXmlFileBatch *g_batch = nullptr;

void SaveBytes(const QString &fileName, const QByteArray &bytes)
{
    if (TTrXmlFileBatch *batch = TTrXmlFileBatch::Current()) {
        batch->Add(fileName, bytes);
        return;
    }
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(QStringLiteral("The file %1 could not be written: %2").arg(fileName, f.errorString()));
}

QString Reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

// ---- writing a set of files ----

void SaveTrXmlFile(const QString &fileName, const QByteArray &bytes) { SaveBytes(fileName, bytes); }

void TrXmlParallelFor(int n, const std::function<void(int)> &f)
{
    const int threads = std::min(n, std::clamp(int(std::thread::hardware_concurrency()), 1, 8));
    if (threads < 2) {
        for (int i = 0; i < n; ++i)
            f(i);
        return;
    }
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < n; i = next++)
            f(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work(); // this thread takes its share
    for (std::thread &t : pool)
        t.join();
}

TTrXmlFileBatch::TTrXmlFileBatch() : m_outer(g_batch) { g_batch = this; }

TTrXmlFileBatch::~TTrXmlFileBatch()
{
    try {
        Commit();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TTrXmlFileBatch: ") + QString::fromUtf8(e.what()));
    }
    for (const Pending &p : m_pending)
        QFile::remove(p.Temporary);
    g_batch = m_outer;
}

TTrXmlFileBatch *TTrXmlFileBatch::Current() { return g_batch; }

void TTrXmlFileBatch::Add(const QString &fileName, const QByteArray &bytes) { Adopt(fileName, WriteTemporary(fileName, bytes)); }

QString TTrXmlFileBatch::WriteTemporary(const QString &fileName, const QByteArray &bytes)
{
    // A folder in the way would only show when the file is renamed; it is told now.
    struct stat target;
    const QByteArray name = QFile::encodeName(fileName);
    const bool exists = ::stat(name.constData(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
        throw Exception(QStringLiteral("The file %1 could not be written: a folder of that name is in the way").arg(fileName));
    // Beside the file, named for this process and this call (two threads may make files of
    // the same name).
    static std::atomic<quint64> serial{0};
    const QString temporary = fileName + QStringLiteral(".~qv%1-%2").arg(::getpid()).arg(serial++);
    const QByteArray tempName = QFile::encodeName(temporary);
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Exception(QStringLiteral("The file %1 could not be written: %2").arg(fileName, Reason()));
    bool ok = true;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = n > 0 || (n < 0 && errno == EINTR);
        done += n > 0 ? n : 0;
    }
    // The file it replaces keeps its permissions.
    if (ok && exists)
        ok = ::fchmod(fd, target.st_mode & 07777) == 0;
    const QString why = ok ? QString() : Reason();
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(tempName.constData());
        throw Exception(QStringLiteral("The file %1 could not be written: %2").arg(fileName, why.isEmpty() ? Reason() : why));
    }
    return temporary;
}

void TTrXmlFileBatch::Adopt(const QString &fileName, const QString &temporary) { m_pending.push_back({fileName, temporary}); }

void TTrXmlFileBatch::Commit()
{
    if (m_pending.empty())
        return;
    const std::vector<Pending> pending = std::move(m_pending);
    m_pending.clear();
    // One sync for the whole set; where the file system cannot, each file on its own.
    QStringList folders;
    for (const Pending &p : pending) {
        const QString folder = QFileInfo(p.Target).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    bool synced = true;
    for (const QString &folder : folders) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        synced = synced && fd >= 0 && ::syncfs(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    if (!synced)
        for (const Pending &p : pending) {
            const int fd = ::open(QFile::encodeName(p.Temporary).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
    QStringList failed;
    for (const Pending &p : pending)
        if (::rename(QFile::encodeName(p.Temporary).constData(), QFile::encodeName(p.Target).constData()) != 0) {
            failed << QStringLiteral("%1 (%2)").arg(p.Target, Reason());
            QFile::remove(p.Temporary);
        }
    // The new names are durable too.
    for (const QString &folder : folders) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    if (!failed.isEmpty())
        throw Exception(QStringLiteral("These files could not be written: %1").arg(failed.join(QStringLiteral(", "))));
}

// ---- file names ----

QString TrXmlSectionFileName(const QString &project, const QString &language, const QString &sectionKey)
{
    return QLatin1Char('[') + project + QStringLiteral("] ") + language + QLatin1Char(' ') + LoadStrW(sectionKey) +
           QStringLiteral(".xml");
}

QString TrXmlPageFileName(bool popup, const QString &contextString)
{
    return QLatin1Char('[') + LoadStrW(popup ? QStringLiteral("IDS_POPUP") : QStringLiteral("IDS_TOPIC")) +
           QStringLiteral("] ") + contextString + QStringLiteral(".xml");
}

std::optional<QString> TrXmlPagePath(const QString &folder, bool popup, const QString &contextString)
{
    const QString name = TrXmlPageFileName(popup, contextString);
    // The bracketed prefix keeps a plain ".." from leaving; a separator in the context
    // string would still lead into another folder, so it is refused rather than followed.
    std::optional<QString> path;
    if (!contextString.contains(QLatin1Char('/')) && !contextString.contains(QLatin1Char('\\')))
        path = SafeJoin(folder, name);
    if (!path)
        LogMessage(QStringLiteral("TrXmlPagePath: the page file name \"%1\" would leave the folder %2; no file for it")
                       .arg(name, folder));
    return path;
}

// ---- strict UTF-8 ----

bool DecodeUtf8Strict(const QByteArray &bytes, QString &text, qsizetype *badOffset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int len = 0;
        char32_t cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2; cp = c & 0x1F; min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3; cp = c & 0x0F; min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4; cp = c & 0x07; min = 0x10000;
        }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            if (badOffset)
                *badOffset = i;
            return false;
        }
        i += len;
    }
    text = QString::fromUtf8(bytes);
    return true;
}

// ---- line files ----

QString TrXmlDeclarationLine() { return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"); }

QString TrXmlRootLine(const QString &project, const QString &language)
{
    return QStringLiteral("<topic project=\"") + project + QStringLiteral("\" language=\"") + language +
           QStringLiteral("\">");
}

TTrXmlLineFileWriter::TTrXmlLineFileWriter(QString project, QString language)
    : m_project(std::move(project)), m_language(std::move(language))
{
}

void TTrXmlLineFileWriter::AddEntry(const QString &element, const QString &id, const QString &text)
{
    QString t = text;
    if (element == QLatin1String("string"))
        t.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), kCrLf);
    const QString open = id.isNull() ? QLatin1Char('<') + element + QLatin1Char('>')
                                     : QLatin1Char('<') + element + QStringLiteral(" id=\"") + id + QStringLiteral("\">");
    m_lines << open + t + QStringLiteral("</") + element + QLatin1Char('>');
}

QByteArray TTrXmlLineFileWriter::Bytes() const
{
    QStringList lines;
    lines << TrXmlDeclarationLine() << TrXmlRootLine(m_project, m_language) << m_lines << QStringLiteral("</topic>");
    return QByteArray("\xEF\xBB\xBF") + lines.join(kCrLf).toUtf8();
}

void TTrXmlLineFileWriter::SaveToFile(const QString &fileName) const { SaveBytes(fileName, Bytes()); }

TrXmlFileStatus TTrXmlLineFileReader::LoadFromFile(const QString &fileName, const QString &project,
                                                   const QString &language)
{
    bool ok = false;
    const QByteArray bytes = ReadWholeFile(fileName, &ok);
    if (!ok) {
        m_text.clear();
        return TrXmlFileStatus::Missing;
    }
    return Load(bytes, project, language, fileName);
}

TrXmlFileStatus TTrXmlLineFileReader::Load(const QByteArray &bytes, const QString &project, const QString &language,
                                           const QString &fileName)
{
    m_text.clear();
    QString text;
    qsizetype bad = 0;
    if (!DecodeUtf8Strict(bytes, text, &bad)) {
        LogMessage(QStringLiteral("TrXmlLineFile: %1 is not valid UTF-8 (byte offset %2); not one of our files")
                       .arg(fileName.isEmpty() ? QStringLiteral("the file") : fileName)
                       .arg(bad));
        return TrXmlFileStatus::NotOurs;
    }
    const qsizetype decl = text.indexOf(TrXmlDeclarationLine(), 0, Qt::CaseInsensitive);
    if (decl < 0)
        return TrXmlFileStatus::NotOurs;
    if (text.indexOf(TrXmlRootLine(project, language), decl + TrXmlDeclarationLine().size(), Qt::CaseInsensitive) < 0)
        return TrXmlFileStatus::OtherProjectOrLanguage;
    m_text = text;
    return TrXmlFileStatus::Ok;
}

std::optional<QString> TTrXmlLineFileReader::Entry(const QString &element, const QString &id) const
{
    qsizetype from = 0;
    return EntryFrom(element, id, from);
}

std::optional<QString> TTrXmlLineFileReader::EntryFrom(const QString &element, const QString &id, qsizetype &from) const
{
    // The closing quotation mark and ">" belong to the searched tag, so id 5 never finds 50.
    const QString open = id.isNull() ? QLatin1Char('<') + element + QLatin1Char('>')
                                     : QLatin1Char('<') + element + QStringLiteral(" id=\"") + id + QStringLiteral("\">");
    const QString close = QStringLiteral("</") + element + QLatin1Char('>');
    const qsizetype start = m_text.indexOf(open, from, Qt::CaseInsensitive);
    if (start < 0)
        return std::nullopt;
    const qsizetype textStart = start + open.size();
    const qsizetype end = m_text.indexOf(close, textStart, Qt::CaseInsensitive);
    if (end < 0)
        return std::nullopt;
    from = end + close.size();
    QString text = m_text.mid(textStart, end - textStart);
    if (element.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0)
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")); // once: a resulting "&amp;" stays
    return text;
}

// ---- document files ----

QByteArray WriteTrXmlDocumentFile(const QList<QPair<QString, QString>> &rootAttributes,
                                  const std::vector<TTrXmlChildOut> &children)
{
    RVXmlTextWriter w;
    w.writeStartDocument();
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(kRoot);
    for (const auto &a : rootAttributes)
        w.writeAttribute(a.first, a.second);
    for (const TTrXmlChildOut &c : children) {
        w.writeCharacters(QStringLiteral("\n  "));
        w.writeStartElement(c.Name);
        if (c.Doc) {
            RVXml::WriteXml(*c.Doc, w, 2);
            w.writeCharacters(QStringLiteral("\n  "));
        }
        w.writeEndElement();
    }
    w.writeCharacters(QStringLiteral("\n"));
    w.writeEndElement();
    w.writeEndDocument();
    if (w.hasError())
        throw Exception(QStringLiteral("The XML file could not be built."));
    return w.ToUtf8();
}

void SaveTrXmlDocumentFile(const QString &fileName, const QList<QPair<QString, QString>> &rootAttributes,
                           const std::vector<TTrXmlChildOut> &children)
{
    SaveBytes(fileName, WriteTrXmlDocumentFile(rootAttributes, children));
}

TTrXmlDocumentFile TTrXmlDocumentFile::Read(const QByteArray &xml)
{
    TTrXmlDocumentFile file;
    QXmlStreamReader r(xml);
    int t = RVXml::NextToken(r);
    while (t == QXmlStreamReader::StartDocument || (t == QXmlStreamReader::Characters && r.isWhitespace()))
        t = RVXml::NextToken(r);
    if (t != QXmlStreamReader::StartElement)
        RVXml::Fail(r, QStringLiteral("no root element"));
    file.RootName = r.name().toString();
    for (const QXmlStreamAttribute &a : r.attributes())
        file.Attributes.append({a.qualifiedName().toString(), a.value().toString()});
    if (!file.IsOurs())
        return file;
    for (;;) {
        t = RVXml::NextToken(r);
        if (t == QXmlStreamReader::EndElement)
            break;
        if (t == QXmlStreamReader::Characters) {
            if (!r.isWhitespace())
                RVXml::Fail(r, QStringLiteral("text where none belongs"));
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            RVXml::Fail(r, QStringLiteral("unexpected end of the file"));
        TTrXmlChildIn child;
        child.Name = r.name().toString();
        child.Doc = RVDocument(std::make_shared<RVStyle>());
        for (;;) {
            t = RVXml::NextToken(r);
            if (t == QXmlStreamReader::EndElement)
                break;
            if (t == QXmlStreamReader::Characters && r.isWhitespace())
                continue;
            if (t != QXmlStreamReader::StartElement || r.name() != RVXml::kDocumentElement || child.HasDocument)
                RVXml::Fail(r, QStringLiteral("<%1> holds something other than one document").arg(child.Name));
            RVXml::ReadXml(r, child.Doc);
            child.HasDocument = true;
        }
        file.Children.push_back(std::move(child));
    }
    for (t = RVXml::NextToken(r); t != QXmlStreamReader::EndDocument; t = RVXml::NextToken(r))
        if (!(t == QXmlStreamReader::Characters && r.isWhitespace()))
            RVXml::Fail(r, QStringLiteral("data after the root element"));
    return file;
}

TTrXmlDocumentFile TTrXmlDocumentFile::ReadFromFile(const QString &fileName)
{
    bool ok = false;
    const QByteArray bytes = ReadWholeFile(fileName, &ok);
    if (!ok)
        throw Exception(QStringLiteral("The file %1 could not be read.").arg(fileName));
    return Read(bytes);
}

QString TTrXmlDocumentFile::Attribute(const QString &name) const
{
    for (const auto &a : Attributes)
        if (a.first == name)
            return a.second;
    return QString();
}

const TTrXmlChildIn *TTrXmlDocumentFile::Child(const QString &name) const
{
    for (const TTrXmlChildIn &c : Children)
        if (c.Name == name)
            return &c;
    return nullptr;
}

TTrXmlChildIn *TTrXmlDocumentFile::Child(const QString &name)
{
    return const_cast<TTrXmlChildIn *>(std::as_const(*this).Child(name));
}

// ---- documents ----

namespace {

template <typename F>
void ForEachDocument(RVDocument &doc, const F &f)
{
    f(doc);
    for (RVItem &item : doc.Items())
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        ForEachDocument(cell->Doc, f);
}

} // namespace

void ConvertDocumentToUnicode(RVDocument &doc)
{
    ForEachDocument(doc, [](RVDocument &d) {
        for (RVTextStyle &s : d.Style().TextStyles)
            s.Unicode = true;
    });
}

void HotImageNoPictureAction(RVControlAction action, int, RVControl *control)
{
    if (action != rvcaAfterRVFLoad)
        return;
    if (auto *image = dynamic_cast<TqvHotImage *>(control))
        image->Picture = QImage();
}

void ClearHotImagePictures(RVDocument &doc)
{
    ForEachDocument(doc, [](RVDocument &d) {
        for (int i = 0; i < d.ItemCount(); ++i)
            if (RVControl *c = d.GetItem(i).Control.get())
                HotImageNoPictureAction(rvcaAfterRVFLoad, i, c);
    });
}

RVDocument PrepareDocumentForTrXml(const RVDocument &doc, bool toUnicode)
{
    RVLoadOptions load;
    load.OnControlAction = &HotImageNoPictureAction;
    RVDocument copy = RVStream::ReadRVF(RVStream::SaveRVF(doc), doc.Style(), nullptr, load);
    copy.DeleteUnusedStyles(true, true, true);
    if (toUnicode)
        ConvertDocumentToUnicode(copy);
    return copy;
}

bool RepairListBullets(RVStyle &style)
{
    static const std::pair<QString, QChar> kRepairs[] = {
        {QStringLiteral("\u00C2\u00B7"), QChar(0x00B7)},
        {QStringLiteral("\u00C2\u00A7"), QChar(0x00A7)},
        {QStringLiteral("\u00C3\u00BC"), QChar(0x00FC)},
    };
    bool changed = false;
    for (RVListStyle &list : style.ListStyles)
        for (RVListLevel &level : list.Levels) {
            if (level.ListType != rvlstBullet)
                continue;
            for (const auto &[broken, fixed] : kRepairs)
                if (level.FormatString == broken) {
                    level.FormatString = QString(fixed);
                    changed = true;
                }
        }
    return changed;
}

} // namespace qv
