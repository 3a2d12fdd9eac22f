// ADO's error descriptions.
#include "platform/ado/ado_errors.h"

#include <utility>

#include "qvlink/recordset.h"

namespace qv::ado {

std::string ErrorText(int number) {
    switch (number) {
        case kErrArguments:
            return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one "
                   "another.";
        case kErrFileOpen: return "File could not be opened.";
        case kErrFileWrite: return "Write to file failed.";
        case kErrNoCurrentRecord:
            return "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                   "requires a current record.";
        case kErrContext: return "Operation is not allowed in this context.";
        case kErrNotUpdatable:
            return "Current Recordset does not support updating. This may be a limitation of the provider, or "
                   "of the selected locktype.";
        case kErrItemNotFound:
            return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
        case kErrObjectOpen: return "Operation is not allowed when the object is open.";
        case kErrObjectClosed: return "Operation is not allowed when the object is closed.";
        case kErrConnectionInvalid:
            return "The connection cannot be used to perform this operation. It is either closed or invalid in "
                   "this context.";
        case kErrConnectionStringFormat: return "Format of the initialization string is not valid for OLE DB.";
        case kErrMultipleStep: return "Multiple-step operation generated errors. Check each status value.";
        case kErrRowNotLocated:
            return "Row cannot be located for updating. Some values may have been changed since it was last "
                   "read.";
        case kErrNoCommandText: return "Command text was not set for the command object.";
        case kErrNoBaseTable: return "Insufficient base table information for updating or refreshing.";
        default: return "Unspecified error";
    }
}

void Raise(int number) {
    throw Error(number, ErrorText(number));
}

void Raise(int number, std::string description) {
    throw Error(number, std::move(description));
}

}  // namespace qv::ado
