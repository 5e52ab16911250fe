#pragma once

#include <QString>

namespace orbenta::app {

// What the main window needs of the open scripts to end the program without losing text: how many
// there are, which have changes that are not saved, and how to save one.
class ScriptDocuments {
 public:
  virtual ~ScriptDocuments() = default;
  virtual int DocumentCount() const = 0;
  virtual bool IsModified(int index) const = 0;
  // The name the user knows the script by (its file name).
  virtual QString DocumentName(int index) const = 0;
  // Saves the script, asking for a file name when it has none; false when it was not saved (the
  // user cancelled or the file could not be written).
  virtual bool SaveDocument(int index) = 0;
};

}  // namespace orbenta::app
