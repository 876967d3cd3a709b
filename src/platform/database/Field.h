#pragma once
// One column of an open DataSet, read and written at the dataset's current row:
//   ds.FieldByName("Title").AsString()
//   ds.FieldByName("Title").SetAsString(title)   (in Edit or Insert state)
// Conversions follow the original field classes: a NULL reads as "", 0, false or an
// invalid (empty) date; a Yes/No field is true for any non-zero number (-1 and 1 alike);
// AsInteger refuses a value outside 32 bits rather than cutting it (use AsInt64).
//
// Blob and memo fields are read from the file the first time their value is asked for, so
// opening a table of pages does not read the page text.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

class QIODevice;

namespace qv {

class DataSet;

enum class FieldType {
    Unknown,  // an expression column without a declared type
    String,   // TEXT(n)
    Memo,     // long text
    Integer,  // up to 64 bits
    AutoInc,  // autonumber (read-only)
    Float,
    Boolean,  // Yes/No
    DateTime,
    Blob,     // long binary (OLE object)
};

// The field type a declared column type stands for, and its declared text length (0 when
// none). `autoIncrement` comes from the table definition.
FieldType FieldTypeOfDeclared(const QString &declaredType, bool autoIncrement = false);
int DeclaredSize(const QString &declaredType);

class Field {
public:
    const QString &FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    // Declared text length ("TEXT(50)" -> 50); 0 for other types.
    int Size() const { return m_size; }
    bool IsBlob() const { return m_type == FieldType::Blob || m_type == FieldType::Memo; }
    bool Calculated() const { return m_calculated; }
    // Autonumber fields, expression columns and the columns of a read-only query.
    bool ReadOnly() const;
    // Text of this field compares without regard to case (the column's collation is NOCASE).
    bool NoCase() const { return m_noCase; }
    class DataSet &DataSet() const { return *m_ds; }

    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsInt64() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    QVariant Value() const;

    // Setters need the dataset in Edit or Insert state (calculated fields: in OnCalcFields).
    void SetAsString(const QString &v);
    void SetAsInteger(int v) { SetAsInt64(v); }
    void SetAsInt64(qint64 v);
    void SetAsFloat(double v);
    void SetAsBoolean(bool v);
    void SetAsDateTime(const QDateTime &v); // an invalid date stores NULL
    void SetAsBytes(const QByteArray &v);
    void SetValue(const QVariant &v);       // an invalid or null QVariant stores NULL
    void Clear();

    // Blob streams: the field's bytes to and from a device or a file.
    void LoadFromStream(QIODevice &in);
    void SaveToStream(QIODevice &out) const;
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
    qint64 BlobSize() const;

    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

private:
    friend class DataSet;
    Field() = default;

    class DataSet *m_ds = nullptr;
    int m_index = -1;          // cell index in the row (data fields), or calc slot
    QString m_name;
    QString m_table, m_origin; // base table and column, empty for expressions
    QString m_declared;
    FieldType m_type = FieldType::Unknown;
    int m_size = 0;
    bool m_calculated = false;
    bool m_noCase = false;
    bool m_writable = false;
    bool m_lazy = false;
    bool m_detached = false;   // the column is gone after a reopen
};

} // namespace qv
