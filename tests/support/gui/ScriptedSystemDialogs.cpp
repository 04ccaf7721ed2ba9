// The scripted dialog provider: queued answers out, recorded requests in.
#include "tests/support/gui/ScriptedSystemDialogs.h"

#include <algorithm>

namespace ornivel::platform {

namespace {

// The next queued answer, or the cancel answer (a value-made T) when none is
// queued, which the request then records.
template <class T>
T TakeAnswer(std::deque<T>& answers, DialogRequest& request) {
  // With no queued answer the result is T(): false, "", an empty list, or a ColourAnswer whose
  // colour is -1 with no custom colours.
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
  DialogRequest request;
  request.kind = kind;
  request.caption = caption;
  request.text = text;
  request.filter = filter;
  request.startPath = startPath;
  request.serious = serious;
  // The request is copied into requests_; the returned reference is valid only until the next
  // Record, so callers finish with it first.
  requests_.push_back(request);
  return requests_.back();
}

void ScriptedSystemDialogs::Notify(const std::string& text, bool serious) {
  // A box has no answer, so a Notify record keeps answered true.
  Record(DialogKind::Notify, AppTitle(), text, "", "", serious);
}

bool ScriptedSystemDialogs::Confirm(const std::string& text, bool serious) {
  return TakeAnswer(confirms_, Record(DialogKind::Confirm, AppTitle(), text, "", "", serious));
}

std::string ScriptedSystemDialogs::RequestFile(const std::string& caption,
                                               const std::string& filter, bool save,
                                               const std::string& startPath) {
  // Open, save and folder requesters all draw from the one paths_ queue, so paths must be queued
  // in the order these calls happen.
  return TakeAnswer(paths_, Record(save ? DialogKind::SaveFile : DialogKind::OpenFile, caption, "",
                                   filter, startPath, false));
}

std::vector<ChosenFile> ScriptedSystemDialogs::RequestFiles(const FileRequest& request) {
  DialogRequest& recorded = Record(DialogKind::FileList, request.caption, "", request.filter, "", false);
  // The whole request is stored before TakeAnswer, so a cancelled requester still records what it
  // asked for.
  recorded.fileRequest = request;
  return TakeAnswer(fileLists_, recorded);
}

std::string ScriptedSystemDialogs::RequestDir(const std::string& caption,
                                              const std::string& startFolder) {
  return TakeAnswer(paths_, Record(DialogKind::Folder, caption, "", "", startFolder, false));
}

std::int32_t ScriptedSystemDialogs::RequestColour(std::int32_t colour,
                                                  std::vector<std::int32_t>& customColours) {
  DialogRequest& recorded = Record(DialogKind::Colour, "", "", "", "", false);
  recorded.colour = colour;
  // customColours must hold at least kCustomColourCount entries; that many are copied into the
  // record.
  recorded.customColours.assign(customColours.begin(), customColours.begin() + kCustomColourCount);
  const ColourAnswer answer = TakeAnswer(colours_, recorded);
  // Only as many colours as the answer gives are written back: three colours overwrite the first
  // three entries, an empty list leaves all unchanged, and extra ones are ignored.
  const std::size_t left = std::min(answer.customColours.size(), std::size_t{kCustomColourCount});
  std::copy(answer.customColours.begin(), answer.customColours.begin() + left, customColours.begin());
  return answer.colour;
}

}  // namespace ornivel::platform
