#include "platform/database/DataSetModel.h"

#include "platform/system/Log.h"

#include <QItemSelectionModel>

namespace qv {

DataSetModel::DataSetModel(DataSet *dataSet, QStringList fieldNames, QStringList captions, QObject *parent)
    : QAbstractTableModel(parent), m_ds(dataSet), m_names(std::move(fieldNames)), m_captions(std::move(captions))
{
    ResolveFields();
    m_rows = rowCount();
    m_current = CurrentRow();
    m_observer = m_ds->AddObserver([this](DataSet &, Field *f) { DataSetChanged(f); });
}

DataSetModel::~DataSetModel()
{
    m_ds->RemoveObserver(m_observer);
}

void DataSetModel::ResolveFields()
{
    m_fields.clear();
    if (!m_ds->Active())
        return;
    const QStringList names = m_names.isEmpty() ? m_ds->GetFieldNames() : m_names;
    for (const QString &n : names)
        m_fields.push_back(m_ds->FindField(n));
}

Field *DataSetModel::FieldOf(int column) const
{
    return column >= 0 && column < int(m_fields.size()) ? m_fields[size_t(column)] : nullptr;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds->Active())
        return 0;
    return m_ds->RecordCount() + (m_ds->State() == DataSetState::Insert ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_names.isEmpty() ? int(m_fields.size()) : int(m_names.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    Field *f = FieldOf(index.column());
    if (!f || !m_ds->Active() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole)
        return {};
    if (role == Qt::CheckStateRole && f->DataType() != FieldType::Boolean)
        return {};
    try {
        int row = index.row();
        const int editing = m_ds->EditRowIndex();
        QVariant v;
        if (m_ds->State() == DataSetState::Insert && row == editing) {
            v = f->Value();
        } else {
            if (m_ds->State() == DataSetState::Insert && row > editing)
                --row; // below the row being inserted
            v = m_ds->RowValue(row + 1, *f);
        }
        if (f->DataType() == FieldType::Boolean) {
            const bool on = v.isValid() && v.toBool();
            if (role == Qt::CheckStateRole)
                return on ? Qt::Checked : Qt::Unchecked;
            return role == Qt::EditRole ? QVariant(on) : QVariant();
        }
        if (f->IsBlob() && f->DataType() == FieldType::Blob)
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("(blob)")) : QVariant();
        return v;
    } catch (const std::exception &e) {
        LogLine(QStringLiteral("Grid of %1: %2").arg(m_ds->CommandText(), QString::fromUtf8(e.what())));
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < m_captions.size() && !m_captions.at(section).isEmpty())
        return m_captions.at(section);
    if (Field *f = FieldOf(section))
        return f->FieldName();
    return section < m_names.size() ? QVariant(m_names.at(section)) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    Field *f = FieldOf(index.column());
    if (!f || !m_ds->Active() || !m_ds->CanModify() || f->ReadOnly())
        return fl;
    if (f->DataType() == FieldType::Boolean)
        return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *f = FieldOf(index.column());
    if (!f || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    if (!m_ds->Active() || !m_ds->CanModify() || f->ReadOnly())
        return false;
    const bool inserting = m_ds->State() == DataSetState::Insert && index.row() == m_ds->EditRowIndex();
    if (!inserting && !SetCurrentRow(index.row()))
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    const bool wasBrowsing = m_ds->State() == DataSetState::Browse;
    try {
        m_ds->Edit();
        f->SetValue(v);
        // A cell edited on a stored row is saved at once; a new row waits for its other cells
        // and is posted when the grid leaves it (submit) or the dataset moves.
        if (wasBrowsing)
            m_ds->Post();
    } catch (const std::exception &e) {
        if (!dynamic_cast<const Abort *>(&e))
            LogLine(QStringLiteral("Grid of %1: %2").arg(m_ds->CommandText(), QString::fromUtf8(e.what())));
        if (wasBrowsing)
            m_ds->Cancel();
        emit dataChanged(index, index);
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

bool DataSetModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count != 1 || row != rowCount())
        return false;
    return AppendRow();
}

bool DataSetModel::AppendRow()
{
    if (!m_ds->Active())
        return false;
    try {
        m_ds->Append();
    } catch (const Abort &) {
        return false; // the data module does not allow a new row here
    } catch (const std::exception &e) {
        LogLine(QStringLiteral("Grid of %1: %2").arg(m_ds->CommandText(), QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

bool DataSetModel::submit()
{
    if (!m_ds->Active() || m_ds->State() == DataSetState::Browse)
        return true;
    try {
        m_ds->Post();
        return true;
    } catch (const std::exception &e) {
        if (!dynamic_cast<const Abort *>(&e))
            LogLine(QStringLiteral("Grid of %1: %2").arg(m_ds->CommandText(), QString::fromUtf8(e.what())));
        return false;
    }
}

void DataSetModel::revert()
{
    if (m_ds->Active())
        m_ds->Cancel();
}

int DataSetModel::CurrentRow() const
{
    if (!m_ds->Active() || (m_ds->IsEmpty() && m_ds->State() != DataSetState::Insert))
        return -1;
    return m_ds->RecNo() - 1;
}

bool DataSetModel::SetCurrentRow(int row)
{
    if (!m_ds->Active() || row < 0)
        return false;
    if (row == CurrentRow())
        return true;
    try {
        if (m_ds->State() == DataSetState::Insert && row > m_ds->EditRowIndex())
            --row; // posting the new row puts it where the grid showed it
        m_ds->CheckBrowseMode();
        if (row >= m_ds->RecordCount())
            return false;
        m_ds->SetRecNo(row + 1);
        return true;
    } catch (const std::exception &e) {
        if (!dynamic_cast<const Abort *>(&e))
            LogLine(QStringLiteral("Grid of %1: %2").arg(m_ds->CommandText(), QString::fromUtf8(e.what())));
        return false;
    }
}

void DataSetModel::BindSelection(QItemSelectionModel *selection)
{
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || !current.isValid())
            return;
        if (!SetCurrentRow(current.row()) && m_selection && CurrentRow() >= 0) {
            // Refused: the grid goes back to the dataset's row.
            m_syncing = true;
            m_selection->setCurrentIndex(index(CurrentRow(), current.column()), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_syncing = false;
        }
    });
    connect(this, &DataSetModel::currentRowChanged, selection, [this](int row) {
        if (!m_selection || row < 0 || row >= rowCount())
            return;
        const int col = std::max(0, m_selection->currentIndex().column());
        m_syncing = true;
        m_selection->setCurrentIndex(index(row, col), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_syncing = false;
    });
}

void DataSetModel::DataSetChanged(Field *field)
{
    const int rows = rowCount();
    if (!m_ds->Active() || rows != m_rows || m_fields.empty()) {
        // Rows came or went, or the dataset was closed or reopened.
        beginResetModel();
        ResolveFields();
        m_rows = rows;
        endResetModel();
    } else if (rows > 0) {
        // One field of the current row, or any row (a move, a post, a refresh).
        const int row = CurrentRow();
        if (field && row >= 0 && row < rows)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        else
            emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    }
    const int current = CurrentRow();
    if (current != m_current) {
        m_current = current;
        emit currentRowChanged(current);
    }
}

} // namespace qv
