/*
 * Forwards to the function whose static guard registers the documents once.
 */
#include "SuiteDocuments.h"

#include "AboutBox.h"

namespace suite {

void InitSuiteDocuments() { InitDocumentResources(); }

}  // namespace suite
