// The task list of the Tasks tab: the grid over the project's Tasks table, its toolbar and
// the date picker of the three date columns. The grid shows the dataset's rows in its
// order; every change goes through the dataset and the grid is filled again from it.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QTableWidget>

namespace qv {

namespace {

// The values are grid column numbers and also indexes into kTaskFields and kTaskWidths, so the
// enum and both arrays must keep the same order and length. LoadTasksGrid also relies on there
// being seven columns.
enum TaskColumn { colPriority = 0, colDone = 1, colToDo = 2, colDateDue = 3, colDateCompleted = 4, colDateAdded = 5,
                  colAssignedTo = 6 };
const char *const kTaskFields[] = {"Priority", "Done", "ToDo", "DateDue", "DateCompleted", "DateAdded", "AssignedTo"};
const int kTaskWidths[] = {16, 16, 394, 70, 87, 78, 76};

// Holds only while the three date columns stay next to each other in TaskColumn: 3, 4 and 5 pass,
// 2 and 6 do not.
bool IsDateColumn(int column) { return column >= colDateDue && column <= colDateAdded; }

// Midnight of the current day, the same form in which WriteTaskDate stores a picked date.
QDateTime Today() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }

// Gives null while the data module is missing or the table is closed. SyncTaskRow goes through
// this check, so once it has returned true its callers use dm->dsTasks directly.
DataSet *Tasks()
{
    if (!dm || !dm->dsTasks.Active())
        return nullptr;
    return &dm->dsTasks;
}

} // namespace

// Rebuilds the whole grid by walking the dataset from first to last record, so grid row n shows
// record n + 1. SyncTaskRow and MoveTaskRow depend on that pairing. Afterwards both the record
// position and the selected cell are put back.
void TfrmMain::LoadTasksGrid()
{
    if (!gridTasks)
        return;
    // Emptying and refilling the grid changes its current cell; with signals blocked, no slot
    // reacts to these intermediate states.
    const QSignalBlocker block(gridTasks);
    // Row and column are read before setRowCount(0), which would lose them.
    const int keepRow = gridTasks->currentRow();
    const int keepColumn = gridTasks->currentColumn() < 0 ? colToDo : gridTasks->currentColumn();
    gridTasks->setRowCount(0);
    gridTasks->setColumnCount(7);
    // Titles and colours of the task list: bold white titles on blue, cells light yellow.
    gridTasks->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: #6666FF; color: white; font-weight: bold; }"));
    gridTasks->setStyleSheet(QStringLiteral("QTableWidget { background-color: #ECF4FF; }"));
    for (int c = 0; c < 7; ++c)
        gridTasks->setColumnWidth(c, kTaskWidths[c]);
    // The two image columns are titled by a sign: "!" and a check mark.
    gridTasks->setHorizontalHeaderItem(colPriority, new QTableWidgetItem(QStringLiteral("!")));
    gridTasks->setHorizontalHeaderItem(colDone, new QTableWidgetItem(QStringLiteral("\u2714")));
    DataSet *t = Tasks();
    // With no open table the grid keeps its titles and has no rows.
    if (!t)
        return;
    // The loop below leaves the dataset at its end, so the position is remembered here and
    // restored after it.
    const int current = t->RecNo();
    int row = 0;
    gridTasks->setRowCount(t->RecordCount());
    for (t->First(); !t->Eof(); t->Next(), ++row) {
        for (int c = 0; c < 7; ++c) {
            Field &f = t->FieldByName(QLatin1String(kTaskFields[c]));
            QString text;
            if (c == colPriority) {
                const int p = f.AsInteger();
                // Only priorities 1 to 3 are shown; null or a value outside that range leaves the
                // cell blank.
                text = f.IsNull() || p < 1 || p > 3 ? QString() : QString::number(p);
            } else if (c == colDone) {
                text = f.AsInteger() == 1 ? QStringLiteral("\u2714") : QStringLiteral("\u2610");
            } else if (IsDateColumn(c)) {
                text = f.IsNull() ? QString() : f.AsDateTime().date().toString(Qt::ISODate);
            } else {
                text = f.AsString();
            }
            auto *item = new QTableWidgetItem(text);
            // Only the task text and the assignee can be typed into; the other columns change
            // through the buttons, the Done toggle or the calendar.
            if (c != colToDo && c != colAssignedTo)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == colPriority || c == colDone)
                item->setTextAlignment(Qt::AlignCenter);
            gridTasks->setItem(row, c, item);
        }
    }
    if (current > 0)
        t->SetRecNo(current);
    if (gridTasks->rowCount() > 0) {
        // The old grid row wins while it still exists, otherwise the dataset's record decides.
        // With keepRow 4, four rows left and current 4, row 4 is gone and row 3 is selected.
        const int r = keepRow >= 0 && keepRow < gridTasks->rowCount() ? keepRow : qMax(0, current - 1);
        gridTasks->setCurrentCell(r, keepColumn);
    }
}

namespace {
// Moves the dataset to the grid's current row; false when there is none.
bool SyncTaskRow(QTableWidget *grid)
{
    DataSet *t = Tasks();
    if (!t || t->IsEmpty() || !grid)
        return false;
    // Without a current cell the first row is taken.
    const int row = grid->currentRow() < 0 ? 0 : grid->currentRow();
    if (row >= t->RecordCount())
        return false;
    // Grid rows count from 0 and RecNo from 1. A record in edit or insert is not left, yet the
    // result is still true, so callers that need the grid's row must post first.
    if (t->State() == DataSetState::Browse && t->RecNo() != row + 1)
        t->SetRecNo(row + 1);
    return true;
}
} // namespace

// The dataset is first brought to the grid's row, so the step counts from what the author sees.
void TfrmMain::MoveTaskRow(bool forward)
{
    DataSet *t = Tasks();
    if (!t || !gridTasks || !SyncTaskRow(gridTasks))
        return;
    forward ? t->Next() : t->Prior();
    // The grid shows the row the dataset moved to, in the column the author was in.
    const int row = t->RecNo() - 1;
    if (row >= 0 && row < gridTasks->rowCount())
        gridTasks->setCurrentCell(row, gridTasks->currentColumn() < 0 ? colToDo : gridTasks->currentColumn());
}

void TfrmMain::btnAddTaskClick()
{
    if (BO_SAVING)
        return;
    DataSet *t = Tasks();
    if (!t)
        return;
    try {
        t->CheckBrowseMode();
        // The flag is raised only around this insert and lowered again on both the normal and the
        // failing path.
        dm->boAllowTaskInsert = true;
        t->Append();
        t->FieldByName(u"Done").SetAsInteger(0);
        t->FieldByName(u"DateAdded").SetAsDateTime(Today());
        t->FieldByName(u"Priority").SetAsInteger(2);
        t->Post();
        dm->boAllowTaskInsert = false;
        const int id = t->FieldByName(u"ID").AsInteger();
        // Clearing the current cell makes LoadTasksGrid forget the old row and follow the dataset
        // instead.
        gridTasks->setCurrentCell(-1, -1);
        LoadTasksGrid();
        // The new task is found by its ID, since its place in the dataset's order need not be the
        // last one.
        if (t->Locate(QStringLiteral("ID"), id))
            gridTasks->setCurrentCell(t->RecNo() - 1, colToDo);
    } catch (const std::exception &e) {
        dm->boAllowTaskInsert = false;
        // A failed insert is dropped, so the dataset does not stay in insert state with a
        // half-filled row.
        if (t->State() != DataSetState::Browse)
            t->Cancel();
        SiMain().LogError(QStringLiteral("btnAddTaskClick exception: ") + What(e));
    }
}

void TfrmMain::btnDeleteTaskClick()
{
    if (BO_SAVING || !SyncTaskRow(gridTasks))
        return;
    try {
        LogMessage(QStringLiteral("btnDeleteTaskClick"));
        // Only the answer 0 goes on to delete.
        if (CheckBoxQuestions(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_CONFIRM_DELETE_TASK"),
                              QStringLiteral("DeleteTask")) != 0)
            return;
        // Synced again after the question, so that Delete takes the record of the row that is
        // current now.
        SyncTaskRow(gridTasks);
        dm->dsTasks.Delete();
        LoadTasksGrid();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnDeleteTaskClick exception: ") + What(e));
    }
}

// Serves all three priority buttons and tells them apart by object name; any other sender gives 0
// and changes nothing.
void TfrmMain::btnTaskPri1Click(QObject *sender)
{
    if (BO_SAVING || !sender)
        return;
    const QString name = sender->objectName();
    const int priority = name == u"btnTaskPri1" ? 1 : name == u"btnTaskPri2" ? 2 : name == u"btnTaskPri3" ? 3 : 0;
    if (priority == 0)
        return;
    DataSet *t = Tasks();
    if (!t || t->IsEmpty())
        return;
    try {
        // SyncTaskRow moves only in browse state. Without this post the priority would go to the
        // record still being edited rather than to the selected row.
        if (t->State() == DataSetState::Edit || t->State() == DataSetState::Insert)
            t->Post();
        SyncTaskRow(gridTasks);
        t->Edit();
        t->FieldByName(u"Priority").SetAsInteger(priority);
        t->Post();
        LoadTasksGrid();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnTaskPri1Click exception: ") + What(e));
    }
}

// Makes the Done column act as a check box: entering it toggles the task. Entering Priority only
// sends the selection back to the text column.
void TfrmMain::gridTasksColEnter(int column)
{
    if (column != colDone && column != colPriority)
        return;
    try {
        const int row = gridTasks->currentRow();
        {
            // Moving the selection off the column lets the next click enter it again; the blocked
            // signals keep this move from calling back into the handler.
            const QSignalBlocker block(gridTasks);
            gridTasks->setCurrentCell(row, colToDo);
        }
        if (column == colPriority || !SyncTaskRow(gridTasks))
            return;
        DataSet &t = dm->dsTasks;
        if (t.State() != DataSetState::Edit)
            t.Edit();
        // Done and DateCompleted change together: a finished task gets today's date, a reopened
        // one loses it.
        if (t.FieldByName(u"Done").AsInteger() != 0) {
            t.FieldByName(u"Done").SetAsInteger(0);
            t.FieldByName(u"DateCompleted").Clear();
        } else {
            t.FieldByName(u"Done").SetAsInteger(1);
            t.FieldByName(u"DateCompleted").SetAsDateTime(Today());
        }
        t.Post();
        LoadTasksGrid();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("gridTasksColEnter exception: ") + What(e));
    }
}

void TfrmMain::gridTasksMouseDown()
{
    DataSet *t = Tasks();
    if (!t)
        return;
    try {
        // Posting returns the dataset to browse state, which SyncTaskRow needs to follow the grid
        // to another row.
        if (t->State() == DataSetState::Edit || t->State() == DataSetState::Insert)
            t->Post();
    } catch (const std::exception &) {
        // A row that cannot be posted stays in edit; the author sees it unchanged.
    }
}

namespace {
// Writes the picked date into the date column the grid has selected.
void WriteTaskDate(QTableWidget *grid, const QDate &date)
{
    // The selected grid column chooses the field, for example column 3 writes DateDue. Outside the
    // date columns nothing is written.
    const int column = grid->currentColumn();
    if (!IsDateColumn(column) || !SyncTaskRow(grid))
        return;
    DataSet &t = dm->dsTasks;
    if (t.State() != DataSetState::Edit)
        t.Edit();
    t.FieldByName(QLatin1String(kTaskFields[column])).SetAsDateTime(QDateTime(date, QTime(0, 0)));
    t.Post();
}
} // namespace

// Writes the date at once and leaves the picker open, so another click replaces it.
void TfrmMain::rxCalendarClick(const QDate &date)
{
    try {
        WriteTaskDate(gridTasks, date);
        LoadTasksGrid();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rxCalendarClick exception: ") + What(e));
    }
}

void TfrmMain::btnCalOkClick()
{
    try {
        WriteTaskDate(gridTasks, rxCalendar->selectedDate());
        // Reached only when the write did not throw; after a failure the picker stays open.
        pnlDatePicker->hide();
        LoadTasksGrid();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnCalOkClick exception: ") + What(e));
    }
}

// Only hides the picker; a date already written by rxCalendarClick stays.
void TfrmMain::btnCalCancelClick() { pnlDatePicker->hide(); }

} // namespace qv
