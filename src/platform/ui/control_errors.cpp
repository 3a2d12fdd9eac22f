// Descriptions of the control errors.
#include "platform/ui/control_errors.h"

#include "qvlink/errors.h"

namespace qv::ui {

void RaiseControlError(int number) {
    const char* description = "Application-defined or object-defined error";
    switch (number) {
        case 340: description = "Control array element doesn't exist"; break;
        case 380: description = "Invalid property value"; break;
        case 381: description = "Invalid property array index"; break;
        case 383: description = "'Text' property is read-only"; break;
        case 30009: description = "Invalid Row value"; break;
        case 30010: description = "Invalid Col value"; break;
        case 35600: description = "Index out of bounds"; break;
        case 35601: description = "Element not found"; break;
        case 35602: description = "Key is not unique in collection"; break;
        case 35613: description = "ImageList must be initialized before it can be used"; break;
    }
    throw vb::Error(number, description);
}

}  // namespace qv::ui
