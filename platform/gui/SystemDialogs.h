// System dialogs behind one interface: message box, OK/Cancel confirmation,
// open and save file requesters, a file-list requester (open or save, one
// or several files, a given start folder, name and filter group), a folder
// requester and a colour requester with its 16 custom colours, plus the
// application-wide title that message boxes take
// as their caption. Qt's dialogs answer by default; tests install a scripted
// provider (tests/support/gui/ScriptedSystemDialogs.h).
//
// Filters have the form "Label:ext" or "Label:ext1,ext2", several groups
// separated by ";" ("Image File:png,jpg,jpeg;Ornivel Project File:ornivel");
// a list without ":" is labelled "Files"; an empty filter offers every file
// (FileFilter.h reads them).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/FileRequest.h"

namespace ornivel::platform {

class SystemDialogs {
 public:
  virtual ~SystemDialogs() = default;

  // A message box with an OK button and the application title as caption;
  // serious shows a warning sign instead of the information sign.
  virtual void Notify(const std::string& text, bool serious) = 0;
  // A box with OK and Cancel and the application title as caption; true for
  // OK. serious shows a warning sign. Cancel is the default button, so Enter
  // and Escape both answer Cancel.
  virtual bool Confirm(const std::string& text, bool serious) = 0;
  // A file requester titled caption, showing filter, starting at startPath
  // (a file, whose folder opens with its name filled in, or a folder). The
  // open requester accepts only existing files; the save requester asks
  // before it replaces an existing file and adds the chosen filter's first
  // extension when the user types none. "" when cancelled.
  virtual std::string RequestFile(const std::string& caption, const std::string& filter,
                                  bool save, const std::string& startPath) = 0;
  // A file-list requester as asked (the save requester asks before
  // replacing a file and adds the chosen group's first extension to a name
  // typed without one); the chosen files in the requester's order, each as
  // its folder and its name, none when cancelled. The keyboard focus is
  // given back to the widget that had it.
  virtual std::vector<ChosenFile> RequestFiles(const FileRequest& request) = 0;
  // A folder requester; the chosen folder, "" when cancelled.
  virtual std::string RequestDir(const std::string& caption, const std::string& startFolder) = 0;
  // A colour requester starting at colour and offering the first 16
  // entries of customColours (an array of at least 16) as its custom
  // colours; the custom colours the user leaves in it are written back into
  // those entries, cancelled or not. Colours are Windows colour values,
  // 0x00BBGGRR. The chosen colour, or -1 when cancelled.
  virtual std::int32_t RequestColour(std::int32_t colour,
                                     std::vector<std::int32_t>& customColours) = 0;
};

// The 16 custom colours of the colour requester.
inline constexpr int kCustomColourCount = 16;
using CustomColourArray = std::vector<std::int32_t>;

// The array the colour requester takes its custom colours from: the one
// set last (shared with whoever set it), or 16 whites (0xFFFFFF) until then.
std::shared_ptr<CustomColourArray> ColourRequesterCustomColours();
// Gives the colour requester an array of at least 16 entries to keep as its
// custom colours; a shorter array (or nullptr) is refused.
void SetColourRequesterCustomColours(std::shared_ptr<CustomColourArray> colours);

// The provider that answers the calls below: the installed one, else Qt's.
SystemDialogs& CurrentSystemDialogs();

// Installs a provider (not owned; it must outlive its installation) and
// returns the one installed before; nullptr puts Qt's dialogs back.
SystemDialogs* InstallSystemDialogs(SystemDialogs* dialogs);

// The application-wide title: the caption of message and confirmation
// boxes. "Ornivel" until set; callers set it for one box and set it back.
const std::string& AppTitle();
void SetAppTitle(const std::string& title);

// The current provider's dialogs.
void Notify(const std::string& text, bool serious = false);
bool Confirm(const std::string& text, bool serious = false);
std::string RequestFile(const std::string& caption, const std::string& filter, bool save,
                        const std::string& startPath);
std::vector<ChosenFile> RequestFiles(const FileRequest& request);
std::string RequestDir(const std::string& caption, const std::string& startFolder);
// Through ColourRequesterCustomColours.
std::int32_t RequestColour(std::int32_t colour);

}  // namespace ornivel::platform
