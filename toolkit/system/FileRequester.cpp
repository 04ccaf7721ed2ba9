// The system extras' file requester over the desktop services.
#include "toolkit/system/FileRequester.h"

#include <algorithm>

#include "platform/text/TextConvert.h"
#include "toolkit/system/DesktopServices.h"

namespace ornivel {

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The 1-based filter group that lists the extension of startPath (the text
// after its first "."), found in the filter with every extension framed by
// commas; 0 (the first group) when none lists it or the last one does.
int FilterIndex(std::string_view filter, std::string_view startPath) {
  const std::size_t dot = startPath.find('.');
  if (dot == std::string_view::npos) return 0;
  const std::string wanted = "," + platform::LowerAscii(startPath.substr(dot + 1)) + ",";
  const std::string framed = ReplaceAll(ReplaceAll(platform::LowerAscii(filter), ":", ":,"), ";", ",;");
  const std::size_t match = framed.find(wanted);
  if (match == std::string::npos || framed.find(';', match) == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(framed.begin(), framed.begin() + static_cast<std::ptrdiff_t>(match), ';'));
}

std::string JoinFolderAndName(const platform::ChosenFile& file) {
  if (file.folder.empty()) return file.name;
  return file.folder.back() == '/' ? file.folder + file.name : file.folder + "/" + file.name;
}

}  // namespace

std::vector<std::string> RequestFiles(std::string_view title, std::string_view filter, int save,
                                      int multiSelect, std::string_view startPath) {
  DesktopServices* services = InstalledDesktopServices();
  if (services == nullptr) return {};

  platform::FileRequest request;
  request.caption = title;
  request.filter = filter;
  request.filterIndex = FilterIndex(filter, startPath);
  request.save = save != 0;
  request.multiSelect = multiSelect != 0;
  const std::string start = ReplaceAll(std::string(startPath), "\\", "/");
  const std::size_t slash = start.rfind('/');
  if (slash == std::string::npos) {
    request.initialName = start;
  } else {
    request.initialFolder = slash == 0 ? "/" : start.substr(0, slash);
    request.initialName = start.substr(slash + 1);
  }

  std::vector<std::string> paths;
  for (const platform::ChosenFile& file : services->RequestFiles(request)) paths.push_back(JoinFolderAndName(file));
  return paths;
}

}  // namespace ornivel
