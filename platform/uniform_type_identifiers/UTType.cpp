/*
 * Provides the PDF content type, built once on first use.
 */
#include "platform/uniform_type_identifiers/UTType.h"

const UTType& UTType::pdf() {
    static const UTType type("com.adobe.pdf");
    return type;
}
