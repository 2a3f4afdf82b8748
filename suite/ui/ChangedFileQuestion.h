#pragma once
// The question before a save replaces a file that changed on disk since the
// program read or last wrote it (another window or program saved it): one
// box for every program of the suite.

#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/qt/QtHost.h"

namespace suite {

enum class TChangedFileAnswer : uint8_t { Overwrite, SaveAs, Cancel };

// The question about FileName.
std::string ChangedFileQuestion(const std::string& fileName);

// Asks, over Parent, whether the save may replace FileName: Overwrite, Save
// As... (the default) or Cancel (also Escape and closing the box).  Boxes,
// when given (a program's injected message boxes), is asked instead with
// Yes, No and Cancel: Yes overwrites, No saves under another name, anything
// else cancels.
TChangedFileAnswer AskAboutChangedFile(QWidget* parent, const std::string& fileName, const std::string& caption,
                                       const platform::TMessageBoxHandler& boxes = {});

}  // namespace suite
