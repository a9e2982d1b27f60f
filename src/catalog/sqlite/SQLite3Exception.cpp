/*
 * Turns a result code and a message into one text when the exception is built. The message is
 * copied, so the text stays valid after SQLite reuses or frees its buffer. Code 5 with "database
 * is locked" becomes "SQLITE_BUSY[5]: database is locked".
 */
#include "SQLite3Exception.h"

#include <sqlite3.h>

CSQLite3Exception::CSQLite3Exception(int code, char* message, bool freeMessage)
    : CSQLite3Exception(code, static_cast<const char*>(message))
{
    // The delegated constructor has copied the text by now, so the buffer can go; without
    // freeMessage it stays the caller's.
    if (freeMessage && message)
        sqlite3_free(message);
}

CSQLite3Exception::CSQLite3Exception(int code, const char* message) : m_code(code)
{
    // A null message leaves the text ending after the colon and space.
    m_text = std::string(CodeName(code)) + "[" + std::to_string(code) + "]: " + (message ? message : "");
}

const char* CSQLite3Exception::CodeName(int code)
{
    switch (code) {
    case SQLITE_OK:
        return "SQLITE_OK";
    case SQLITE_ERROR:
        return "SQLITE_ERROR";
    case SQLITE_INTERNAL:
        return "SQLITE_INTERNAL";
    case SQLITE_PERM:
        return "SQLITE_PERM";
    case SQLITE_ABORT:
        return "SQLITE_ABORT";
    case SQLITE_BUSY:
        return "SQLITE_BUSY";
    case SQLITE_LOCKED:
        return "SQLITE_LOCKED";
    case SQLITE_NOMEM:
        return "SQLITE_NOMEM";
    case SQLITE_READONLY:
        return "SQLITE_READONLY";
    case SQLITE_INTERRUPT:
        return "SQLITE_INTERRUPT";
    case SQLITE_IOERR:
        return "SQLITE_IOERR";
    case SQLITE_CORRUPT:
        return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND:
        return "SQLITE_NOTFOUND";
    case SQLITE_FULL:
        return "SQLITE_FULL";
    case SQLITE_CANTOPEN:
        return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL:
        return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY:
        return "SQLITE_EMPTY";
    case SQLITE_SCHEMA:
        return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG:
        return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT:
        return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH:
        return "SQLITE_MISMATCH";
    case SQLITE_MISUSE:
        return "SQLITE_MISUSE";
    case SQLITE_NOLFS:
        return "SQLITE_NOLFS";
    case SQLITE_AUTH:
        return "SQLITE_AUTH";
    case SQLITE_FORMAT:
        return "SQLITE_FORMAT";
    case SQLITE_RANGE:
        return "SQLITE_RANGE";
    case SQLITE_ROW:
        return "SQLITE_ROW";
    case SQLITE_DONE:
        return "SQLITE_DONE";
    case kLayerError:
        return "CPPSQLITE_ERROR";
    // Extended result codes come here as well: 266, a read error under SQLITE_IOERR, has no case
    // of its own, though its number still shows in the text.
    default:
        return "UNKNOWN_ERROR";
    }
}
