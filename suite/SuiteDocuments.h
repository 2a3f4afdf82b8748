#pragma once
// The licence and the version notes as Qt resources (":/documents/<name>.htm")
// for the programs that show them through the document viewer.

namespace suite {

// Registers the documents once; later calls do nothing.
void InitSuiteDocuments();

}  // namespace suite
