// Saving and loading the tree's structure, CSV text and printing.

#include "platform/tree/VirtualTree.h"

#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTreeModel.h"

#include <QBuffer>
#include <QDataStream>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {

// Turns a tree into a binary stream and back, into CSV text or a CSV file, and into printed pages.
// The binary form is a short header followed by the nodes in depth-first order, each giving its
// child count ahead of its children, so the loader can rebuild the nesting without end marks.
// Saving and loading walk with explicit stacks rather than recursion, so deep trees don't consume
// call stack. Loading builds and checks a separate structure before it replaces the tree's
// content. CSV and printing take their columns in the order shown on screen, skip hidden ones and
// fall back to column 0 when none is left.
constexpr quint32 kMagic = 0x51565654;   // "QVVT"
constexpr quint16 kVersion = 1;
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
// The smallest node entry: child count, three flag bytes, image, empty text, empty record.
constexpr qint64 kMinNodeBytes = 4 + 3 + 4 + 4 + 4;

// Gives the loader's messages a common wording; why is the detail in brackets.
QString Damaged(const QString &why)
{
    return QStringLiteral("The saved tree structure is damaged (%1).").arg(why);
}

} // namespace

// Writes the subtree under node, or the whole tree when node is null. The internal root is not
// written, only its children. A saved subtree comes back as a single top-level node.
void VirtualTree::SaveToStream(QIODevice &device, PVirtualNode node)
{
    CheckOwned(node, "SaveToStream");
    QDataStream out(&device);
    out.setVersion(kStreamVersion);
    out << kMagic << kVersion;
    // Both branches yield a temporary vector, whose lifetime the const reference extends to the
    // end of the method.
    const auto &tops = node ? std::vector<PVirtualNode>{node} : m_root->children;
    out << quint32(tops.size());

    auto writeNode = [&](PVirtualNode n) {
        out << quint32(n->children.size()) << quint8(n->Has(VirtualNode::Expanded) ? 1 : 0) << n->checkType
            << n->checkState << qint32(n->imageIndex) << n->text;
        // The record stays empty when nothing can save it, but is still written, since the loader
        // expects one for each node. OnSaveNode takes precedence over the record type's own Save.
        QByteArray record;
        if (OnSaveNode || (m_recordType && m_recordType->Save && n->data)) {
            // The user data goes through a buffer of its own so that it is stored with its length.
            // The loader can then take it whole without knowing its layout, and a reading hook
            // can't run into the next node.
            QBuffer buffer(&record);
            buffer.open(QIODevice::WriteOnly);
            QDataStream rs(&buffer);
            rs.setVersion(kStreamVersion);
            if (OnSaveNode)
                OnSaveNode(this, n, rs);
            else
                m_recordType->Save(rs, n->data);
        }
        out << record;
    };
    for (PVirtualNode top : tops) {
        std::vector<PVirtualNode> stack{top};
        while (!stack.empty()) {
            PVirtualNode n = stack.back();
            stack.pop_back();
            writeNode(n);
            // Pushed in reverse so that the first child is popped first. For children A, B the
            // stack gets B, then A, and A's whole subtree is written before B, which is the order
            // the loader counts on.
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
                stack.push_back(*it);
        }
    }
    if (out.status() != QDataStream::Ok)
        throw Exception(QStringLiteral("The tree structure could not be written."));
}

QByteArray VirtualTree::SaveToByteArray(PVirtualNode node)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer, node);
    return bytes;
}

void VirtualTree::LoadFromByteArray(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

// Replaces the whole tree with the stream's content. The device is read to its end and bytes after
// the last node are rejected, so nothing else may follow the tree in it. On failure an exception
// is thrown and the old content stays.
void VirtualTree::LoadFromStream(QIODevice &device)
{
    const QByteArray bytes = device.readAll();
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    auto remaining = [&] { return qint64(bytes.size()) - in.device()->pos(); };

    // Everything is read into a detached structure first; the tree changes only when the
    // whole stream proved sound.
    VirtualNode holder;
    // Nodes read so far. It numbers nodes in the error messages and finally becomes m_totalCount.
    int count = 0;
    // Frees the partly built structure. The children are put on the stack before their node is
    // deleted, and the user data is destroyed first because only the node points to it.
    auto discard = [&] {
        std::vector<PVirtualNode> stack(holder.children.begin(), holder.children.end());
        holder.children.clear();
        while (!stack.empty()) {
            PVirtualNode n = stack.back();
            stack.pop_back();
            for (PVirtualNode c : n->children)
                stack.push_back(c);
            if (n->data && m_recordType)
                m_recordType->Destroy(n->data);
            delete n;
        }
    };
    try {
        quint32 magic = 0;
        quint16 version = 0;
        quint32 topCount = 0;
        in >> magic >> version >> topCount;
        if (in.status() != QDataStream::Ok || magic != kMagic)
            throw Exception(Damaged(QStringLiteral("not a tree stream")));
        if (version != kVersion)
            throw Exception(Damaged(QStringLiteral("unknown version %1").arg(version)));
        // The multiplication is done in 64 bits, so even the largest 32-bit count can't wrap round
        // and pass the test.
        if (qint64(topCount) * kMinNodeBytes > remaining())
            throw Exception(Damaged(QStringLiteral("node count beyond the end of the data")));

        // Every node announced and not yet read needs its bytes in what is left of the data.
        // Checking the sum, not each count alone, keeps a stream whose nodes all claim many
        // children from reserving room for far more nodes than the data can hold.
        qint64 pending = topCount;
        // Each entry holds a parent and the number of its children still to be read. The holder
        // stands in as parent of the top-level nodes.
        std::vector<std::pair<PVirtualNode, quint32>> stack{{&holder, topCount}};
        while (!stack.empty()) {
            if (stack.back().second == 0) {
                stack.pop_back();
                continue;
            }
            // Counted down before a child's entry is pushed below, because pushing may move the
            // vector's elements and changes what back() refers to.
            --stack.back().second;
            --pending;
            PVirtualNode parent = stack.back().first;

            quint32 childCount = 0;
            quint8 expanded = 0, checkType = 0, checkState = 0;
            qint32 image = -1;
            QString text;
            QByteArray record;
            in >> childCount >> expanded >> checkType >> checkState >> image >> text >> record;
            if (in.status() != QDataStream::Ok)
                throw Exception(Damaged(QStringLiteral("ends inside node %1").arg(count + 1)));
            // These bytes are stored in the node unchanged, so values outside the known range have
            // to be stopped here.
            if (checkType > quint8(qv::CheckType::TriStateCheckBox) || checkState > quint8(qv::CheckState::Mixed)
                || expanded > 1)
                throw Exception(Damaged(QStringLiteral("invalid flags at node %1").arg(count + 1)));
            // Example: 38 bytes are left after a lone top node, so pending is 0. Two children need
            // 2 * 19 = 38 and pass; a claim of three needs 57 and is refused before anything is
            // reserved.
            if ((pending + qint64(childCount)) * kMinNodeBytes > remaining())
                throw Exception(Damaged(QStringLiteral("child count beyond the end of the data at node %1").arg(count + 1)));
            pending += childCount;

            auto *n = new VirtualNode;
            n->owner = this;
            n->parent = parent;
            n->index = int(parent->children.size());
            // The node is linked before its data is created and loaded, so that discard() finds it
            // if one of those steps throws.
            parent->children.push_back(n);
            n->Set(VirtualNode::Expanded, expanded != 0);
            n->checkType = checkType;
            n->checkState = checkState;
            n->imageIndex = image;
            n->text = text;
            ++count;
            if (m_recordType)
                n->data = m_recordType->Create();
            // With an empty record the node keeps what Create() made. During the hook the node is
            // not yet in the tree: its children are unread and its topmost ancestor is the holder,
            // while the tree still has its old content.
            if (!record.isEmpty() && (OnLoadNode || (m_recordType && m_recordType->Load))) {
                QDataStream rs(record);
                rs.setVersion(kStreamVersion);
                if (OnLoadNode)
                    OnLoadNode(this, n, rs);
                else
                    m_recordType->Load(rs, n->data);
                // Reading past the record's end is an error, but unread bytes left in it are
                // accepted. The count already includes this node, hence no + 1 as in the messages
                // above.
                if (rs.status() != QDataStream::Ok)
                    throw Exception(Damaged(QStringLiteral("unreadable record at node %1").arg(count)));
            }
            if (childCount > 0) {
                n->children.reserve(childCount);
                // The new entry on top makes the loop read this node's children before its
                // remaining siblings.
                stack.emplace_back(n, childCount);
            }
        }
        if (remaining() != 0)
            throw Exception(Damaged(QStringLiteral("data after the last node")));
    } catch (const Exception &) {
        discard();
        throw;
    } catch (const std::exception &e) {
        // Other standard exceptions, including those from the load hooks, reach the caller as the
        // same Exception type with their text kept.
        discard();
        throw Exception(Damaged(QString::fromUtf8(e.what())));
    } catch (...) {
        discard();
        throw;
    }

    BeginUpdate();
    Clear();
    // The holder dies with this method, so the top-level nodes must be pointed at the real root.
    // Their index values remain right because the order doesn't change.
    for (PVirtualNode n : holder.children)
        n->parent = m_root;
    m_root->children.swap(holder.children);
    m_totalCount = count;
    StructureChanged();
    EndUpdate();
}

// ---- CSV -------------------------------------------------------------------------------

namespace {

// Quotes a field only if it contains a comma, quote or line break. Inner quotes are doubled before
// the outer ones are added: 5" pipe becomes "5"" pipe".
QString CsvField(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\r'))
        && !field.contains(QLatin1Char('\n')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString VirtualTree::ContentToCSV(bool visibleOnly) const
{
    std::vector<int> columns;
    for (int visual = 0; visual < Header.ColumnCount(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (logical >= 0 && Header.ColumnVisible(logical))
            columns.push_back(logical);
    }
    // Noted before the fallback column is added, so that a tree without visible columns gets no
    // header line.
    const bool withHeader = !columns.empty();
    if (columns.empty())
        columns.push_back(0);

    QString out;
    const QString crlf = QStringLiteral("\r\n");
    // Header and node rows share this code and differ only in the function that supplies the cell
    // text. Each row ends in CRLF, the last one too.
    auto line = [&](const std::function<QString(int)> &cell) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            out += CsvField(cell(columns[i]));
        }
        out += crlf;
    };
    if (withHeader)
        line([&](int c) { return Header.ColumnText(c); });
    for (PVirtualNode n = GetFirst(); n; n = visibleOnly ? GetNextVisible(n) : GetNext(n))
        line([&](int c) { return Text(n, c); });
    return out;
}

// Returns false if the conversion to the code page reported a loss; the file is written even then.
// Failure to open, write in full or commit throws instead.
bool VirtualTree::SaveToCSVFile(const QString &path, bool visibleOnly, int codePage) const
{
    bool lossy = false;
    const QByteArray bytes = WideToCodePage(ContentToCSV(visibleOnly), codePage, &lossy);
    CheckedFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    return !lossy;
}

// ---- printing ----------------------------------------------------------------------------

int VirtualTree::Print(QPagedPaintDevice &device, bool printHeader) const
{
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(QStringLiteral("The printer could not be started."));

    // Sizes are given for 96 dpi and scaled to the device. At 600 dpi the factor is 6.25, so an
    // icon takes 100 pixels and a row at least 125.
    const double scale = device.logicalDpiY() / 96.0;
    QFont font = this->font();
    painter.setFont(font);
    const QFontMetrics fm(font, &device);
    const int icon = int(16 * scale);
    const int rowHeight = std::max(fm.height(), icon) + int(4 * scale);
    const int indent = int(indentation() * scale);
    const int pageHeight = device.height();
    const int pageWidth = device.width();

    std::vector<std::pair<int, int>> columns;   // logical index, width
    for (int visual = 0; visual < Header.ColumnCount(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (logical >= 0 && Header.ColumnVisible(logical))
            columns.emplace_back(logical, int(Header.ColumnWidth(logical) * scale));
    }
    if (columns.empty())
        columns.emplace_back(0, pageWidth);

    // Starting the painter already provides the first page, so an empty tree counts as one page.
    int pages = 1;
    int y = 0;
    auto drawHeader = [&] {
        // The fallback column has no header text to print when the header defines no columns.
        if (!printHeader || Header.ColumnCount() == 0)
            return;
        int x = 0;
        painter.save();
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        for (const auto &[column, width] : columns) {
            painter.drawText(QRect(x + int(2 * scale), y, width - int(4 * scale), rowHeight),
                             int(Header.ColumnAlignment(column) | Qt::AlignVCenter), Header.ColumnText(column));
            x += width;
        }
        painter.drawLine(0, y + rowHeight - 1, x, y + rowHeight - 1);
        painter.restore();
        y += rowHeight;
    };
    drawHeader();

    for (PVirtualNode n = GetFirstVisible(); n; n = GetNextVisible(n)) {
        // Rows are never split across pages. With a page height of 1000 and rows of 125, the
        // eighth row ends exactly at 1000 and still fits; the ninth starts a new page, beginning
        // with the header again if it is wanted.
        if (y + rowHeight > pageHeight) {
            device.newPage();
            ++pages;
            y = 0;
            drawHeader();
        }
        // An invalid colour means no fill. A cell colour set by its hook wins over the row colour,
        // which serves as the default.
        QColor rowColor;
        if (OnBeforeItemErase)
            OnBeforeItemErase(const_cast<VirtualTree *>(this), n, rowColor);
        int x = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto [column, width] = columns[i];
            QRect cell(x, y, width, rowHeight);
            QColor cellColor;
            if (OnBeforeCellPaint)
                OnBeforeCellPaint(const_cast<VirtualTree *>(this), n, column, cellColor);
            if (!cellColor.isValid())
                cellColor = rowColor;
            if (cellColor.isValid())
                painter.fillRect(cell, cellColor);
            int left = x + int(2 * scale);
            // Indentation and check box are drawn only if column 0 is also the leftmost printed
            // column. A node at level 2 is moved in by two indents, plus one more when the root is
            // decorated.
            if (i == 0 && column == 0) {
                left += GetNodeLevel(n) * indent + (rootIsDecorated() ? indent : 0);
                if (CheckType(n) != qv::CheckType::None) {
                    QRect box(left, y + (rowHeight - icon) / 2, icon - int(2 * scale), icon - int(2 * scale));
                    painter.drawRect(box);
                    if (CheckState(n) == qv::CheckState::Checked)
                        painter.drawText(box, Qt::AlignCenter, QStringLiteral("\u2713"));
                    else if (CheckState(n) == qv::CheckState::Mixed)
                        painter.fillRect(box.adjusted(3, 3, -3, -3), Qt::gray);
                    left += icon + int(2 * scale);
                }
            }
            const QIcon pic = IconFor(n, column);
            if (!pic.isNull()) {
                const QSize size = iconSize().isValid() ? iconSize() * scale : QSize(icon, icon);
                pic.paint(&painter, QRect(left, y + (rowHeight - size.height()) / 2, size.width(), size.height()));
                left += size.width() + int(2 * scale);
            }
            // Built afresh for each cell, so changes made by the hook don't carry over to the next
            // one.
            TreeTextStyle style{font, QColor(Qt::black)};
            if (OnPaintText)
                OnPaintText(const_cast<VirtualTree *>(this), style, n, column);
            painter.save();
            painter.setFont(style.Font);
            painter.setPen(style.FontColor.isValid() ? style.FontColor : QColor(Qt::black));
            // Indent, check box and icon can use up a narrow column; the width is then held at 0
            // instead of going negative.
            const QRect textRect(left, y, std::max(0, x + width - left - int(2 * scale)), rowHeight);
            const QString text = fm.elidedText(Text(n, column), Qt::ElideRight, textRect.width());
            painter.drawText(textRect, int(Header.ColumnAlignment(column) | Qt::AlignVCenter), text);
            painter.restore();
            x += width;
        }
        y += rowHeight;
    }
    painter.end();
    return pages;
}

} // namespace qv
