/*
 * Holds one process-wide factory behind a mutex: registering replaces it, while creating calls a
 * copy outside the lock and falls back to the do-nothing controller.
 */
#include "circuit/editor/EditorController.h"

#include <mutex>

namespace zelk::ui {

namespace {

std::mutex registryMutex;

TEditorControllerFactory& Factory() {
  // Built on first call, so a registration made during static initialisation finds it ready.
  static TEditorControllerFactory factory;
  return factory;
}

}  // namespace

bool RegisterEditorController(TEditorControllerFactory factory) {
  std::lock_guard<std::mutex> lock(registryMutex);
  Factory() = std::move(factory);
  return true;
}

std::unique_ptr<TEditorController> CreateEditorController(TMainWindow& form) {
  TEditorControllerFactory factory;
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    factory = Factory();
  }
  if (factory) {
    if (auto controller = factory(form)) return controller;
  }
  return std::make_unique<TEditorController>();
}

}  // namespace zelk::ui
