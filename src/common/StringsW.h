#pragma once
// Wide-string lists with the operations of the framework's string list: names and values,
// text with CR LF, objects per line, sorting and searching with a locale comparison,
// duplicates handling. They serve the section operations of the Unicode INI file.

#include "platform/system/Exception.h"

#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

class EStringListError : public Exception {
public:
    using Exception::Exception;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringsW {
public:
    virtual ~TStringsW() = default;

    virtual int Count() const = 0;
    virtual QString Get(int index) const = 0;
    virtual void Put(int index, const QString &s);
    virtual QObject *GetObject(int index) const;
    virtual void PutObject(int index, QObject *object);
    virtual void Insert(int index, const QString &s) = 0;
    virtual void InsertObject(int index, const QString &s, QObject *object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const QString &s);
    virtual int AddObject(const QString &s, QObject *object);
    virtual int IndexOf(const QString &s) const;
    virtual void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    void AddStrings(const TStringsW &other);
    void AddStrings(const QStringList &other);
    void Assign(const TStringsW &other);
    void Assign(const QStringList &other);
    QStringList ToStringList() const;

    QString operator[](int index) const { return Get(index); }

    // Names and values, "=" by default.
    QChar NameValueSeparator = QLatin1Char('=');
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString &name) const;
    // An empty value deletes the line.
    void SetValue(const QString &name, const QString &value);
    int IndexOfName(const QString &name) const;
    int IndexOfObject(const QObject *object) const;

    // Text: each line followed by LineBreak; setting splits at CR, LF or CR LF.
    QString LineBreak = QStringLiteral("\r\n");
    QString Text() const;
    void SetText(const QString &text);
    QString CommaText() const;

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate() { if (m_updateCount > 0) --m_updateCount; }
    bool Updating() const { return m_updateCount > 0; }

    // UTF-8, a byte-order mark skipped when reading, none written.
    void LoadFromStream(QIODevice &stream);
    void SaveToStream(QIODevice &stream) const;
    void LoadFromFile(const QString &fileName);
    // Written to a temporary file beside it and renamed into place.
    void SaveToFile(const QString &fileName) const;

protected:
    virtual int CompareStrings(const QString &a, const QString &b) const;
    [[noreturn]] static void Error(const QString &templ, int value);

private:
    int m_updateCount = 0;
};

class TStringListW : public TStringsW {
public:
    TStringListW() = default;
    TStringListW(const TStringListW &other) : TStringsW() { Assign(other); }
    TStringListW &operator=(const TStringListW &other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    int Count() const override { return int(m_items.size()); }
    QString Get(int index) const override;
    void Put(int index, const QString &s) override;
    QObject *GetObject(int index) const override;
    void PutObject(int index, QObject *object) override;
    void Insert(int index, const QString &s) override;
    void InsertObject(int index, const QString &s, QObject *object) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const QString &s) override;
    int AddObject(const QString &s, QObject *object) override;
    int IndexOf(const QString &s) const override;
    void Exchange(int index1, int index2) override;

    // Binary search of a sorted list; index is where the string is or belongs.
    bool Find(const QString &s, int &index) const;
    void Sort();
    using CompareFunc = int (*)(const TStringListW &list, int index1, int index2);
    void CustomSort(CompareFunc compare);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool on);
    TDuplicates Duplicates = TDuplicates::dupIgnore;

    int Capacity() const { return m_capacity; }

protected:
    int CompareStrings(const QString &a, const QString &b) const override;

private:
    struct Item {
        QString s;
        QObject *object = nullptr;
    };
    void Grow();
    void CheckIndex(int index) const;
    void InsertItem(int index, const QString &s, QObject *object);

    std::vector<Item> m_items;
    int m_capacity = 0;
    bool m_sorted = false;
    bool m_caseSensitive = false;
};

} // namespace qv
