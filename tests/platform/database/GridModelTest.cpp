// The grid's view of a dataset: rows, the current row both ways, edits and appends through
// the dataset and its events.
#include "DatabaseTestSupport.h"
#include "platform/database/DataSetModel.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

using namespace qv;
using qv::test::DatabaseTest;
using qv::test::RawScalar;

namespace {

class GridModel : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Exec({"CREATE TABLE Tasks (ID Counter, Task TEXT(255), Completed LOGICAL, Priority Integer)",
              "INSERT INTO Tasks (Task, Priority) VALUES ('Write intro', 1)",
              "INSERT INTO Tasks (Task, Priority) VALUES ('Check links', 2)",
              "INSERT INTO Tasks (Task, Priority) VALUES ('Compile', 3)"});
        tasks.SetConnection(&db);
        tasks.SetCommandText("select * from Tasks order by ID");
        tasks.Open();
    }
    QString Cell(const DataSetModel &m, int row, int col) { return m.data(m.index(row, col)).toString(); }

    DataSet tasks;
};

TEST_F(GridModel, ShowsTheRowsAndMovesWithTheDatasetBothWays)
{
    DataSetModel model(&tasks, {"Task", "Completed", "Priority"}, {"Task", "Done"});
    QItemSelectionModel selection(&model);
    model.BindSelection(&selection);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(Cell(model, 1, 0), QStringLiteral("Check links"));
    EXPECT_EQ(model.data(model.index(2, 2)).toInt(), 3);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Done"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Priority"));

    // The grid moves the dataset ...
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(tasks.FieldByName("Task").AsString(), QStringLiteral("Compile"));
    // ... and the dataset moves the grid.
    QSignalSpy moved(&model, &DataSetModel::currentRowChanged);
    tasks.First();
    EXPECT_EQ(selection.currentIndex().row(), 0);
    EXPECT_EQ(moved.count(), 1);
    ASSERT_TRUE(tasks.Locate("Task", "check links"));
    EXPECT_EQ(selection.currentIndex().row(), 1);
    EXPECT_EQ(tasks.FieldByName("Task").AsString(), QStringLiteral("Check links")) << "no echo moved it back";
}

TEST_F(GridModel, EditsGoThroughTheDatasetAndARefusedPostKeepsTheStoredValue)
{
    DataSetModel model(&tasks, {"Task", "Completed"});
    ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("Check all links")));
    EXPECT_EQ(RawScalar(File(), "select Task from Tasks where ID = 2").toString(), QStringLiteral("Check all links"));
    EXPECT_EQ(tasks.State(), DataSetState::Browse);
    EXPECT_EQ(tasks.RecNo(), 2);
    ASSERT_TRUE(model.setData(model.index(0, 1), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(RawScalar(File(), "select Completed from Tasks where ID = 1").toInt(), 1);

    tasks.BeforePost = [](DataSet &d) {
        if (d.FieldByName("Task").AsString().isEmpty())
            throw Abort();
    };
    EXPECT_FALSE(model.setData(model.index(2, 0), QString()));
    EXPECT_EQ(tasks.State(), DataSetState::Browse);
    EXPECT_EQ(Cell(model, 2, 0), QStringLiteral("Compile"));
    EXPECT_EQ(RawScalar(File(), "select Task from Tasks where ID = 3").toString(), QStringLiteral("Compile"));
}

TEST_F(GridModel, ARowBelowTheLastIsAddedOnlyWhenTheDataModuleAllowsIt)
{
    DataSetModel model(&tasks, {"Task", "Priority"});
    bool allowInsert = false;
    tasks.BeforeInsert = [&](DataSet &) {
        if (!allowInsert)
            throw Abort();
    };
    EXPECT_FALSE(model.insertRows(3, 1));
    EXPECT_FALSE(model.AppendRow());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(tasks.State(), DataSetState::Browse);
    EXPECT_FALSE(model.insertRows(1, 1)) << "only below the last row";

    allowInsert = true;
    ASSERT_TRUE(model.insertRows(3, 1));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.CurrentRow(), 3);
    ASSERT_TRUE(model.setData(model.index(3, 0), QStringLiteral("Publish")));
    EXPECT_EQ(tasks.State(), DataSetState::Insert) << "a new row waits for its other cells";
    ASSERT_TRUE(model.setData(model.index(3, 1), 4));
    ASSERT_TRUE(model.submit());
    EXPECT_EQ(RawScalar(File(), "select count(*) from Tasks where Task = 'Publish' and Priority = 4").toInt(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(Cell(model, 3, 0), QStringLiteral("Publish"));

    tasks.Close();
    EXPECT_EQ(model.rowCount(), 0);
    tasks.Open();
    EXPECT_EQ(model.rowCount(), 4);
}

} // namespace
