// The scripted dialog provider: queued answers out, recorded requests in.
#include "platform/gui/ScriptedSystemDialogs.h"

namespace ornivel::platform {

DialogRequest& ScriptedSystemDialogs::Record(DialogKind kind, const std::string& caption,
                                             const std::string& text, const std::string& filter,
                                             const std::string& startPath, bool serious) {
  // Each call is recorded as answered. The reply methods below clear that flag when their queue
  // has nothing to give.
  requests_.push_back(DialogRequest{kind, caption, text, filter, startPath, serious, true});
  return requests_.back();
}

void ScriptedSystemDialogs::Notify(const std::string& text, bool serious) {
  // A notification needs no answer and takes nothing from any queue.
  Record(DialogKind::Notify, AppTitle(), text, "", "", serious);
}

bool ScriptedSystemDialogs::Confirm(const std::string& text, bool serious) {
  DialogRequest& request = Record(DialogKind::Confirm, AppTitle(), text, "", "", serious);
  // With no queued answer, the request is flagged unanswered and false is returned, as Cancel
  // would.
  if (confirms_.empty()) {
    request.answered = false;
    return false;
  }
  // Answers are taken in the order they were queued.
  const bool ok = confirms_.front();
  confirms_.pop_front();
  return ok;
}

std::string ScriptedSystemDialogs::RequestFile(const std::string& caption,
                                               const std::string& filter, bool save,
                                               const std::string& startPath) {
  DialogRequest& request = Record(save ? DialogKind::SaveFile : DialogKind::OpenFile, caption, "",
                                  filter, startPath, false);
  // RequestFile and RequestDir draw on the same paths_ queue. A queued path goes to whichever of
  // them asks first.
  if (paths_.empty()) {
    request.answered = false;
    return {};
  }
  std::string path = paths_.front();
  paths_.pop_front();
  return path;
}

std::vector<std::string> ScriptedSystemDialogs::RequestFiles(const std::string& caption,
                                                             const std::string& filter,
                                                             const std::string& startPath) {
  DialogRequest& request = Record(DialogKind::OpenFiles, caption, "", filter, startPath, false);
  // File lists have their own queue; an empty one returns no files.
  if (pathLists_.empty()) {
    request.answered = false;
    return {};
  }
  std::vector<std::string> paths = pathLists_.front();
  pathLists_.pop_front();
  return paths;
}

std::string ScriptedSystemDialogs::RequestDir(const std::string& caption,
                                              const std::string& startFolder) {
  DialogRequest& request = Record(DialogKind::Folder, caption, "", "", startFolder, false);
  if (paths_.empty()) {
    request.answered = false;
    return {};
  }
  std::string path = paths_.front();
  paths_.pop_front();
  return path;
}

}  // namespace ornivel::platform
