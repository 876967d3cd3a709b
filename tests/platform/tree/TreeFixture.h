#pragma once
// A small tree with named nodes, shown on the offscreen screen, and helpers that describe
// its shape as text so tests can compare whole structures.

#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qv::test {

struct NamedRecord {
    QString Name;
    int Id = 0;
};

inline QDataStream &operator<<(QDataStream &s, const NamedRecord &r) { return s << r.Name << qint32(r.Id); }
inline QDataStream &operator>>(QDataStream &s, NamedRecord &r)
{
    qint32 id = 0;
    s >> r.Name >> id;
    r.Id = id;
    return s;
}

// A tree with helpers; tests that need a second tree make one of these.
class SampleTree {
public:
    SampleTree() { Init(); }
    virtual ~SampleTree() = default;

    void Init()
    {
        tree = std::make_unique<VirtualTree>();
        tree->resize(300, 400);
        tree->OnGetText = [](VirtualTree *t, PVirtualNode n, int, QString &text) {
            if (auto *d = t->GetNodeData<NamedRecord>(n))
                text = d->Name;
        };
    }

    PVirtualNode Add(PVirtualNode parent, const QString &name, VirtualTree *t = nullptr)
    {
        VirtualTree &into = t ? *t : *tree;
        PVirtualNode n = into.AddChild(parent);
        auto *d = into.GetNodeData<NamedRecord>(n);
        d->Name = name;
        d->Id = ++m_nextId;
        return n;
    }

    // A          (expanded)
    //   A1       (collapsed)
    //     A1a
    //   A2
    // B          (collapsed)
    //   B1
    //   B2
    // C
    void BuildSample()
    {
        nodes["A"] = Add(nullptr, "A");
        nodes["A1"] = Add(nodes["A"], "A1");
        nodes["A1a"] = Add(nodes["A1"], "A1a");
        nodes["A2"] = Add(nodes["A"], "A2");
        nodes["B"] = Add(nullptr, "B");
        nodes["B1"] = Add(nodes["B"], "B1");
        nodes["B2"] = Add(nodes["B"], "B2");
        nodes["C"] = Add(nullptr, "C");
        tree->SetExpanded(nodes["A"], true);
    }

    void Show()
    {
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    }

    QString Name(PVirtualNode n, VirtualTree *t = nullptr) const
    {
        if (!n)
            return QStringLiteral("nil");
        VirtualTree &of = t ? *t : *tree;
        auto *d = of.GetNodeData<NamedRecord>(n);
        return d ? d->Name : QStringLiteral("?");
    }

    // "A(A1(A1a) A2) B(B1 B2) C"
    QString Shape(VirtualTree *t = nullptr) const
    {
        VirtualTree &of = t ? *t : *tree;
        std::function<QString(PVirtualNode)> sub = [&](PVirtualNode parent) {
            QStringList parts;
            for (PVirtualNode c = of.GetFirstChild(parent); c; c = of.GetNextSibling(c)) {
                QString s = Name(c, &of);
                if (of.HasChildren(c))
                    s += QLatin1Char('(') + sub(c) + QLatin1Char(')');
                parts << s;
            }
            return parts.join(QLatin1Char(' '));
        };
        return sub(nullptr);
    }

    QPoint CenterOf(PVirtualNode n) const { return tree->GetDisplayRect(n, 0).center(); }

    std::unique_ptr<VirtualTree> tree;
    std::map<QString, PVirtualNode> nodes;

private:
    int m_nextId = 0;
};

class TreeTest : public testing::Test, public SampleTree {};

} // namespace qv::test
