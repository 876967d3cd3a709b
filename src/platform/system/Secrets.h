#pragma once
// Passwords and keys live in a file of their own, readable by its owner only, never in
// the settings file, the project or the log.

#include <QString>
#include <QStringList>

namespace qv {

class SecretStore {
public:
    // The per-user file: <config>/Quorvane/secrets.json.
    static QString DefaultPath();
    explicit SecretStore(QString path = DefaultPath());

    QString Get(const QString &key, const QString &def = QString()) const;
    bool Contains(const QString &key) const;
    // Writes the whole file anew with mode 0600; false when it cannot be written.
    bool Set(const QString &key, const QString &value);
    bool Remove(const QString &key);
    QStringList Keys() const;

    // What a form shows in place of a secret.
    static QString Masked(const QString &secret);

private:
    QString m_path;
};

} // namespace qv
