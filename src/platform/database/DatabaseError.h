#pragma once
// Errors of the data-access layer. Every failure is a DatabaseError (a qv::Exception) with a
// message that names the file, table or field concerned; Abort is the silent cancel that
// event handlers raise.

#include "platform/system/Exception.h"

namespace qv {

class DatabaseError : public Exception {
public:
    using Exception::Exception;
    // message names the file and the statement (for the diagnostic log); reason says in
    // words what failed ("the disk is full"), for the author.
    DatabaseError(QString message, QString reason) : Exception(std::move(message)), m_reason(std::move(reason)) {}
    // What failed, in words, without the file or the statement: the message when no
    // reason was given.
    const QString &Reason() const noexcept { return m_reason.isEmpty() ? Message() : m_reason; }

private:
    QString m_reason;
};

// The file is an SQLite database whose contents are damaged (cut short, a bad header, pages
// SQLite finds corrupt): opening it again will not help, a backup will.
class DatabaseDamagedError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The row to be updated was changed by someone else since it was read; nothing was written.
// Reason() says so in words, the message names the table and the columns.
class RowChangedError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The file is no project database at all (an Access/Jet file, another kind of file, an empty
// one): trying again will not help.
class DatabaseFormatError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Another program holds a lock on the file that outlasted the busy timeout: it may be free
// again in a moment.
class DatabaseBusyError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The words for the author of an error: a database error's reason, or the message, without
// a closing full stop (callers set it inside a sentence of their own).
QString ReasonOf(const std::exception &error);

// Thrown by an event handler (BeforeInsert, BeforePost, BeforeDelete) to cancel the operation
// without a message: the dataset is left as it was before the call and the exception travels
// on to the caller of Insert/Append/Post/Delete, which catches it as "cancelled". It derives
// from Exception so that handlers that catch every error also stop it.
class Abort : public Exception {
public:
    Abort() : Exception(QStringLiteral("Operation aborted")) {}
};

} // namespace qv
