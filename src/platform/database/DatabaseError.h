#pragma once
// Errors of the data-access layer. Every failure is a DatabaseError (a qv::Exception) with a
// message that names the file, table or field concerned; Abort is the silent cancel that
// event handlers raise.

#include "platform/system/Exception.h"

namespace qv {

class DatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The file is an SQLite database whose contents are damaged (cut short, a bad header, pages
// SQLite finds corrupt): opening it again will not help, a backup will.
class DatabaseDamagedError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Thrown by an event handler (BeforeInsert, BeforePost, BeforeDelete) to cancel the operation
// without a message: the dataset is left as it was before the call and the exception travels
// on to the caller of Insert/Append/Post/Delete, which catches it as "cancelled". It derives
// from Exception so that handlers that catch every error also stop it.
class Abort : public Exception {
public:
    Abort() : Exception(QStringLiteral("Operation aborted")) {}
};

} // namespace qv
