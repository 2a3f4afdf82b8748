#include "SuiteDocuments.h"

#include <QtGlobal>

// The registration function lives at global scope, where the resource
// compiler put it.
static void RegisterSuiteDocuments() { Q_INIT_RESOURCE(SuiteDocuments); }

namespace suite {

void InitSuiteDocuments() {
  static const bool registered = [] {
    RegisterSuiteDocuments();
    return true;
  }();
  (void)registered;
}

}  // namespace suite
