// The scripted dialog provider: queued answers out, recorded requests in.
#include "tests/support/gui/ScriptedSystemDialogs.h"

namespace ornivel::platform {

namespace {

// The next queued answer, or the cancel answer (a value-made T) when none is
// queued, which the request then records.
template <class T>
T TakeAnswer(std::deque<T>& answers, DialogRequest& request) {
  if (answers.empty()) {
    request.answered = false;
    return T();
  }
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

DialogRequest& ScriptedSystemDialogs::Record(DialogKind kind, const std::string& caption,
                                             const std::string& text, const std::string& filter,
                                             const std::string& startPath, bool serious) {
  requests_.push_back(DialogRequest{kind, caption, text, filter, startPath, FileRequest{}, serious, true});
  return requests_.back();
}

void ScriptedSystemDialogs::Notify(const std::string& text, bool serious) {
  Record(DialogKind::Notify, AppTitle(), text, "", "", serious);
}

bool ScriptedSystemDialogs::Confirm(const std::string& text, bool serious) {
  return TakeAnswer(confirms_, Record(DialogKind::Confirm, AppTitle(), text, "", "", serious));
}

std::string ScriptedSystemDialogs::RequestFile(const std::string& caption,
                                               const std::string& filter, bool save,
                                               const std::string& startPath) {
  return TakeAnswer(paths_, Record(save ? DialogKind::SaveFile : DialogKind::OpenFile, caption, "",
                                   filter, startPath, false));
}

std::vector<ChosenFile> ScriptedSystemDialogs::RequestFiles(const FileRequest& request) {
  DialogRequest& recorded = Record(DialogKind::FileList, request.caption, "", request.filter, "", false);
  recorded.fileRequest = request;
  return TakeAnswer(fileLists_, recorded);
}

std::string ScriptedSystemDialogs::RequestDir(const std::string& caption,
                                              const std::string& startFolder) {
  return TakeAnswer(paths_, Record(DialogKind::Folder, caption, "", "", startFolder, false));
}

}  // namespace ornivel::platform
