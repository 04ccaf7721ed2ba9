// A system-dialog provider for tests: it answers from answers queued
// beforehand and records every dialog asked for (kind, caption, text,
// filter, start path, and the whole request of a file-list requester), so a
// test can drive the application as a user who clicks through the dialogs
// and then check what the user was shown. A test double: linked by the GUI
// tests only, never by the program.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/gui/SystemDialogs.h"

namespace ornivel::platform {

enum class DialogKind { Notify, Confirm, OpenFile, SaveFile, FileList, Folder, Colour };

struct DialogRequest {
  DialogKind kind = DialogKind::Notify;
  // The caption shown: the application title at the time of the call for
  // message and confirmation boxes, the given caption for requesters.
  std::string caption;
  // The message of a box; "" for requesters.
  std::string text;
  std::string filter;
  std::string startPath;
  // The whole request of a file-list requester (FileList only).
  FileRequest fileRequest;
  // The colour a colour requester started at and the 16 custom colours it
  // offered (Colour only).
  std::int32_t colour = 0;
  std::vector<std::int32_t> customColours;
  bool serious = false;
  // False when the dialog found no queued answer and was cancelled.
  bool answered = true;
};

class ScriptedSystemDialogs : public SystemDialogs {
 public:
  // Answers for the next confirmation boxes, in order (true is OK).
  void QueueConfirm(bool ok) { confirms_.push_back(ok); }
  // Answers for the next file or folder requesters, in order ("" cancels).
  void QueuePath(const std::string& path) { paths_.push_back(path); }
  // Answers for the next file-list requesters (empty cancels).
  void QueueChosenFiles(const std::vector<ChosenFile>& files) { fileLists_.push_back(files); }
  // Answers for the next colour requesters (-1 cancels), each with the 16
  // custom colours the user leaves in it (empty: the user changes none).
  void QueueColour(std::int32_t colour, const std::vector<std::int32_t>& customColours = {}) {
    colours_.push_back(ColourAnswer{colour, customColours});
  }

  // Every dialog asked for, oldest first.
  const std::vector<DialogRequest>& Requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }

  // A box records itself; a confirmation or requester without a queued
  // answer of its kind is cancelled (Cancel, "", none) and recorded as not
  // answered.
  void Notify(const std::string& text, bool serious) override;
  bool Confirm(const std::string& text, bool serious) override;
  std::string RequestFile(const std::string& caption, const std::string& filter, bool save,
                          const std::string& startPath) override;
  std::vector<ChosenFile> RequestFiles(const FileRequest& request) override;
  std::string RequestDir(const std::string& caption, const std::string& startFolder) override;
  std::int32_t RequestColour(std::int32_t colour, std::vector<std::int32_t>& customColours) override;

 private:
  struct ColourAnswer {
    std::int32_t colour = -1;
    std::vector<std::int32_t> customColours;
  };
  DialogRequest& Record(DialogKind kind, const std::string& caption, const std::string& text,
                        const std::string& filter, const std::string& startPath, bool serious);
  std::deque<bool> confirms_;
  std::deque<std::string> paths_;
  std::deque<std::vector<ChosenFile>> fileLists_;
  std::deque<ColourAnswer> colours_;
  std::vector<DialogRequest> requests_;
};

}  // namespace ornivel::platform
