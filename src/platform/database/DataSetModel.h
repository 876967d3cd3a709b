#pragma once
// A grid's view of a dataset: one row per visible row of the dataset (plus the row being
// inserted), one column per chosen field.
//
//   qv::DataSetModel model(&dm.dsTasks, {"Task", "DateDue", "Completed"});
//   view.setModel(&model);
//   model.BindSelection(view.selectionModel());   // grid and dataset move together
//
// - The current row is kept in step both ways: moving in the grid moves the dataset
//   (SetRecNo) and moving the dataset moves the grid's current index.
// - Edits go through the dataset: Edit, the field's SetValue and Post; a refused Post
//   (BeforePost's Abort or an error) is cancelled and the grid shows the stored value.
// - A row is added only through the dataset's Append, so a BeforeInsert that aborts keeps
//   the grid from appending.
// The model must not outlive its dataset.

#include "platform/database/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class QItemSelectionModel;

namespace qv {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // No field names: every field of the dataset, as it has them when the model is made or
    // reset. Captions default to the field names.
    explicit DataSetModel(DataSet *dataSet, QStringList fieldNames = {}, QStringList captions = {},
                          QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSet *GetDataSet() const { return m_ds; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Only one row, at the end: the dataset's Append. False when it refuses.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Posts a pending edit of the dataset.
    bool submit() override;
    void revert() override;

    // The dataset's current row (0-based), -1 when empty or closed.
    int CurrentRow() const;
    // Moves the dataset to a row; false when the move was refused (a pending edit that
    // cannot be posted).
    bool SetCurrentRow(int row);
    // Appends a row through the dataset; false when BeforeInsert aborted or it failed.
    bool AppendRow();
    // Keeps a view's current index and the dataset's row in step.
    void BindSelection(QItemSelectionModel *selection);

signals:
    void currentRowChanged(int row);

private:
    void DataSetChanged(Field *field);
    Field *FieldOf(int column) const;
    void ResolveFields();

    DataSet *m_ds;
    QStringList m_names;
    QStringList m_captions;
    std::vector<Field *> m_fields;
    int m_observer = 0;
    int m_rows = 0;
    int m_current = -1;
    bool m_syncing = false;
    QPointer<QItemSelectionModel> m_selection;
};

} // namespace qv
