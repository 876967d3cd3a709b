#pragma once
// The one exception type of the platform layer; every stand-in raises it (or a subclass)
// with a message meant for the log and, where the caller shows it, for the user.

#include <QString>
#include <QByteArray>
#include <exception>

namespace qv {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The message of any exception, as the log and the boxes show it.
inline QString What(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace qv
