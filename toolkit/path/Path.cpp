// Path helpers: normalising, the nearest existing folder, extensions and
// resolving a relative path against a base and a root.
#include "toolkit/path/Path.h"

#include "platform/filesystem/FileSystem.h"
#include "toolkit/text/Utf8.h"

namespace ornivel {

std::string NormalisePath(std::string_view path, std::string_view separator, int keepLeading) {
  if (path.empty()) return {};

  std::string text;
  text.reserve(path.size());
  for (const char c : path) {
    if (platform::IsPathSeparator(c)) {
      text += separator;
    } else {
      text += c;
    }
  }

  // Only the separator's first UTF-8 character is trimmed, using the byte length
  // Utf8FirstCharLength reports, so a longer separator is trimmed one leading character at a time.
  const std::string_view trimmed = separator.substr(0, Utf8FirstCharLength(separator));
  const std::string_view view = text;
  auto trimmableAt = [&](std::size_t pos) -> std::size_t {
    if (view[pos] == ' ') return 1;
    if (!trimmed.empty() && view.substr(pos, trimmed.size()) == trimmed) return trimmed.size();
    return 0;
  };
  auto trimmableBefore = [&](std::size_t end) -> std::size_t {
    if (view[end - 1] == ' ') return 1;
    if (!trimmed.empty() && end >= trimmed.size() &&
        view.substr(end - trimmed.size(), trimmed.size()) == trimmed) {
      return trimmed.size();
    }
    return 0;
  };

  std::size_t begin = 0;
  while (begin < view.size()) {
    const std::size_t step = trimmableAt(begin);
    if (step == 0) break;
    begin += step;
  }
  std::size_t end = view.size();
  while (end > begin) {
    const std::size_t step = trimmableBefore(end);
    // The end - step < begin test keeps a multi-byte separator match from reaching back into the
    // front part that is already trimmed.
    if (step == 0 || end - step < begin) break;
    end -= step;
  }
  if (begin >= end) return {};

  std::string result;
  // Any trimmed leading character counts, a blank included, so " a" with keepLeading set gives
  // "/a".
  if (keepLeading && begin > 0) result = separator;
  result.append(view.substr(begin, end - begin));
  return result;
}

std::string NearestExistingDir(std::string_view path) {
  std::string candidate = NormalisePath(path, "/", 1);
  // The root alone ("/", " \\ ") normalises to nothing; it is a folder all
  // the same.
  const std::size_t first = path.find_first_not_of(' ');
  if (candidate.empty() && first != std::string_view::npos && platform::IsPathSeparator(path[first])) {
    candidate = "/";
  }
  while (!candidate.empty()) {
    if (platform::FileType(candidate) == platform::PathType::Folder) {
      // Only the root already ends in "/", and every other folder gets one added, so each result
      // ends in exactly one "/".
      return candidate == "/" ? candidate : candidate + "/";
    }
    const std::size_t slash = candidate.rfind('/');
    // A relative path with a single segment has no parent left to try, and the root has no parent
    // at all.
    if (slash == std::string::npos || candidate == "/") return {};
    // An absolute path's last parent is the root itself.
    candidate = slash == 0 ? "/" : candidate.substr(0, slash);
  }
  return {};
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  std::string result = platform::StripExt(path);
  if (!extension.empty()) {
    result += '.';
    result += extension;
  }
  return result;
}

std::string ResolveRelativePath(std::string_view path, std::string_view base, std::string_view root) {
  const std::string relative = NormalisePath(path, "/", 0);
  const std::string rootFolder = NormalisePath(root, "/", 1);
  std::string baseFolder = NormalisePath(base, "/", 1);
  if (!rootFolder.empty() && baseFolder.starts_with(rootFolder)) {
    // The remainder is normalised again with keepLeading 0, so the "/" left after the root is
    // dropped: "assets/img" minus "assets" is "/img", which becomes "img".
    baseFolder = NormalisePath(std::string_view(baseFolder).substr(rootFolder.size()), "/", 0);
  }

  std::string first = rootFolder;
  if (!baseFolder.empty()) first += rootFolder.empty() ? baseFolder : "/" + baseFolder;
  if (!first.empty()) {
    first += "/" + relative;
    // PathType::None means nothing exists at that path, so a file and a folder both count as
    // found.
    if (platform::FileType(first) != platform::PathType::None) return first;
  }
  // Without a root, the second candidate would be "/" + relative, which lies under the file-system
  // root, so it is not tried.
  if (rootFolder.empty()) return {};
  const std::string second = rootFolder + "/" + relative;
  return platform::FileType(second) != platform::PathType::None ? second : std::string();
}

}  // namespace ornivel
