#pragma once
// Modal dialogs answered the way a user answers them: a zero-timer waits
// for the dialog of the expected type to be shown and hands it to Work.

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

namespace dialogtest {

// Seen counts the dialogs answered; Tries bounds the wait (zero-timer rounds).
template <class D>
void Answer(std::function<void(D&)> work, std::shared_ptr<int> seen = std::make_shared<int>(0), int tries = 200) {
  QTimer::singleShot(0, [work, seen, tries] {
    if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget())) {
      ++*seen;
      work(*d);
    } else if (tries > 0) {
      Answer<D>(work, seen, tries - 1);
    }
  });
}

}  // namespace dialogtest
