#pragma once
// A project made from the template and opened through the data module, with a main-window
// double that gives the import classes the contents order and the data module.

#include "DataFixture.h"
#include "LogCapture.h"
#include "data/qv_dm.h"
#include "host/qv_MainHost.h"
#include "platform/database/Connection.h"

#include <QFile>

namespace qv::test {

class FakeMainHost : public TMainHost {
public:
    explicit FakeMainHost(TDataHost &data) : m_data(data) {}
    Tdm *DataModule() override { return dm; }
    TDataHost &Data() override { return m_data; }
    QString ProjectFile() override { return dm ? dm->CurrentProjectFile() : QString(); }
    bool TranslationMode() override { return false; }
    std::vector<TreeNode> TreeOrder(Tree tree) override
    {
        std::vector<TreeNode> out;
        if (tree != Tree::Contents)
            return out;
        for (int id : Contents) {
            TreeNode n;
            n.Record.TableID = id;
            out.push_back(n);
        }
        return out;
    }
    PageRef CurrentPage() override { return {}; }
    bool OpenPage(Tree, int) override { return false; }
    RichViewEdit *ActiveEditor() override { return nullptr; }
    bool SaveAll() override { return true; }
    bool PageSaveInProgress() override { return false; }
    void LoadCompilingPageProperties(DataSet &) override {}
    QString GetPageProperty(int) override { return {}; }
    void RefreshPageProperties() override {}
    QWidget *DialogParent() override { return nullptr; }
    int ShowOptionDialog(QDialog &) override { return 0; }
    void ShowProgress(const QString &, int, int) override {}
    void ShowHelpContext(int context) override { HelpShown = context; }
    void BringToFront() override {}

    std::vector<int> Contents; // the contents tree in tree order
    int HelpShown = 0;

private:
    TDataHost &m_data;
};

class ImportTest : public DataTest {
protected:
    // One SQL value of the open project.
    static QString Value(const QString &sql)
    {
        DataSet q(&dm->db);
        q.SetCommandText(sql);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields(0).AsString();
    }
    // Column values of a query joined by ",".
    static QString Column(const QString &sql)
    {
        DataSet q(&dm->db);
        q.SetCommandText(sql);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
        return out.join(QLatin1Char(','));
    }
    FakeMainHost mainHost{host};
};

} // namespace qv::test

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
