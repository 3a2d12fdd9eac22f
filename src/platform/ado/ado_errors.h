// ADO's error numbers and descriptions for the failures the connection, recordset and stream raise
// themselves; statement failures carry the engine's description instead. Pure; safe on any thread.
#pragma once

#include <string>

namespace qv::ado {

enum ErrorNumber : int {
    kErrArguments = 3001,
    kErrFileOpen = 3002,
    kErrFileWrite = 3004,
    kErrNoCurrentRecord = 3021,
    kErrContext = 3219,
    kErrNotUpdatable = 3251,
    kErrItemNotFound = 3265,
    kErrObjectOpen = 3705,
    kErrObjectClosed = 3704,
    kErrConnectionInvalid = 3709,
    kErrStatement = -2147217900,  // the engine refused or failed a statement
    kErrConnectionStringFormat = -2147217805,
    kErrMultipleStep = -2147217887,   // a value the field cannot take
    kErrRowNotLocated = -2147217864,  // the row to change or delete is no longer there
    kErrNoCommandText = -2147217908,
    kErrNoBaseTable = -2147467259,
};

// ADO's description of `number`.
std::string ErrorText(int number);

// Raises ado::Error `number` with ADO's description, or with `description` when given.
[[noreturn]] void Raise(int number);
[[noreturn]] void Raise(int number, std::string description);

}  // namespace qv::ado
