// The group commit over POSIX calls: hard links or name exchanges keep the
// old files, a record written like any other file names what is in flight,
// and rename() puts each file in place.
#include "platform/filesystem/FileGroup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "platform/filesystem/FileReader.h"

namespace ornivel::platform {
namespace {

constexpr std::string_view kRecordHeader = "ornivel file group 2\n";
constexpr std::string_view kRecordEnd = "end\n";
// No record of a real group comes near this; a larger file is none of ours.
constexpr std::uint64_t kLargestRecord = 64u << 20;

// One file of the group as the record names it.
struct Member {
  std::string target;
  std::string staged;
  // "" when the target had no file.
  std::string kept;
  FileIdentity identity;
};

struct Record {
  // The whole name of the group the record is of.
  std::string group;
  std::vector<Member> members;
  std::vector<std::string> obsolete;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void SyncFolders(const Record& record, const std::string& recordPath) {
  std::set<std::string> folders{FolderOf(recordPath)};
  for (const Member& member : record.members) folders.insert(FolderOf(member.target));
  for (const std::string& folder : folders) SyncFolder(folder);
}

// True when the name holds the file of that identity.
bool Holds(const std::string& path, const FileIdentity& identity) {
  const std::optional<FileIdentity> now = IdentityOf(path);
  return now && *now == identity;
}

// Removes the regular file at path (never a link or any other entry).
// True when it was removed or nothing is there.
bool RemoveRegularFile(const std::string& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return errno == ENOENT;
  return S_ISREG(entry.st_mode) && ::unlink(path.c_str()) == 0;
}

// Renames the regular file at `from` onto `to` (never a link or any other
// entry). True when it was renamed or nothing is at `from`: a kept file
// gone was put back before the stop.
bool PutRegularFileBack(const std::string& from, const std::string& to) {
  struct stat entry {};
  if (::lstat(from.c_str(), &entry) != 0) return errno == ENOENT;
  return S_ISREG(entry.st_mode) && ::rename(from.c_str(), to.c_str()) == 0;
}

// True when nothing is at path or a regular file is.
bool IsNothingOrRegularFile(const std::string& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return errno == ENOENT;
  return S_ISREG(entry.st_mode);
}

// ---- The record as text ------------------------------------------------------

void PutText(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

std::string RecordText(const Record& record) {
  std::string out(kRecordHeader);
  out += "group ";
  PutText(out, record.group);
  out += '\n';
  for (const Member& member : record.members) {
    out += "file ";
    PutText(out, member.target);
    out += ' ';
    PutText(out, member.staged);
    out += ' ';
    PutText(out, member.kept);
    out += ' ' + std::to_string(member.identity.device) + ' ' + std::to_string(member.identity.inode) + '\n';
  }
  for (const std::string& path : record.obsolete) {
    out += "obsolete ";
    PutText(out, path);
    out += '\n';
  }
  out += kRecordEnd;
  return out;
}

// Reads the record text from the front of `in`, each call one piece.
class RecordReader {
 public:
  explicit RecordReader(std::string_view in) : in_(in) {}

  bool Word(std::string_view word) {
    if (in_.substr(0, word.size()) != word) return false;
    in_.remove_prefix(word.size());
    return true;
  }
  bool Number(std::uint64_t& value) {
    const auto [end, error] = std::from_chars(in_.data(), in_.data() + in_.size(), value);
    if (error != std::errc() || end == in_.data()) return false;
    in_.remove_prefix(static_cast<std::size_t>(end - in_.data()));
    return true;
  }
  bool Text(std::string& text) {
    std::uint64_t size = 0;
    if (!Number(size) || !Word(":") || size > in_.size()) return false;
    text.assign(in_.substr(0, static_cast<std::size_t>(size)));
    in_.remove_prefix(static_cast<std::size_t>(size));
    return true;
  }
  bool AtEnd() const { return in_.empty(); }

 private:
  std::string_view in_;
};

std::optional<Record> ParseRecord(std::string_view text) {
  RecordReader in(text);
  Record record;
  if (!in.Word(kRecordHeader) || !in.Word("group ") || !in.Text(record.group) || !in.Word("\n")) return std::nullopt;
  while (in.Word("file ")) {
    Member member;
    if (!in.Text(member.target) || !in.Word(" ") || !in.Text(member.staged) || !in.Word(" ") ||
        !in.Text(member.kept) || !in.Word(" ") || !in.Number(member.identity.device) || !in.Word(" ") ||
        !in.Number(member.identity.inode) || !in.Word("\n")) {
      return std::nullopt;
    }
    record.members.push_back(std::move(member));
  }
  while (in.Word("obsolete ")) {
    std::string path;
    if (!in.Text(path) || !in.Word("\n")) return std::nullopt;
    record.obsolete.push_back(std::move(path));
  }
  if (!in.Word(kRecordEnd) || !in.AtEnd() || record.members.empty()) return std::nullopt;
  return record;
}

// A staged or kept name of a target: a hidden name of its file, in its
// folder.
bool IsHiddenNameOf(const std::string& name, const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t folderBytes = slash == std::string::npos ? 0 : slash + 1;
  if (name.compare(0, folderBytes, target, 0, folderBytes) != 0 || name.find('/', folderBytes) != std::string::npos) {
    return false;
  }
  const std::optional<std::string_view> stem = StemOfHiddenName(std::string_view(name).substr(folderBytes));
  return stem && *stem == HiddenNameStem(std::string_view(target).substr(folderBytes));
}

// True when every path the record names is one of the caller's group, and
// every hidden name it gives holds a regular file or nothing.
bool NamesOnlyOwnFiles(const Record& record, const FileGroupPaths& own) {
  for (const Member& member : record.members) {
    if (!own.isTarget(member.target) || !IsHiddenNameOf(member.staged, member.target)) return false;
    if (!member.kept.empty() && !IsHiddenNameOf(member.kept, member.target)) return false;
    if (!IsNothingOrRegularFile(member.staged) || !IsNothingOrRegularFile(member.kept)) return false;
  }
  for (const std::string& path : record.obsolete) {
    if (!own.isObsolete(path)) return false;
  }
  return true;
}

// The record at recordPath when it is a regular file of the user the
// process runs as (not through a link) and whole. Nothing for any other
// entry there.
std::optional<Record> ReadRecordOfUser(const std::string& recordPath) {
  FileReader reader;
  if (!reader.OpenOwn(recordPath) || reader.Left() > kLargestRecord) return std::nullopt;
  std::string text;
  std::uint64_t read = 0;
  if (!reader.Append(text, reader.Left(), read)) return std::nullopt;
  return ParseRecord(text);
}

// Writes the record whole under its name: staged, synced, renamed, and the
// folder synced, so that it is there before any file of the group moves.
bool WriteRecord(const std::string& recordPath, const Record& record) {
  std::optional<StagedFile> staged = StagedFile::Create(recordPath, StagedFile::Replaces::Entry);
  if (!staged || !staged->Write(RecordText(record)) || !staged->Commit()) return false;
  SyncFolder(FolderOf(recordPath));
  return true;
}

// Puts back the members before `placed` (those in place), the last placed
// first: the kept file renamed onto its name, or the new file deleted where
// there was none (a regular file only). False when any of them cannot be
// put back.
bool PutBack(const Record& record, std::size_t placed) {
  bool all = true;
  for (std::size_t i = placed; i-- > 0;) {
    const Member& member = record.members[i];
    const bool back = member.kept.empty() ? RemoveRegularFile(member.target)
                                          : ::rename(member.kept.c_str(), member.target.c_str()) == 0;
    all = all && back;
  }
  return all;
}

}  // namespace

FileGroupCommit CommitFileGroup(const std::string& recordPath, std::string_view group,
                                const std::vector<StagedFile*>& files, const std::vector<std::string>& obsolete) {
  Record record;
  record.group = group;
  record.obsolete = obsolete;
  // Members whose rename is a name exchange.
  std::vector<bool> exchanges(files.size(), false);
  // Drops the hard links made so far: every old file is still at its name.
  auto dropLinks = [&record, &exchanges] {
    for (std::size_t i = 0; i < record.members.size(); ++i) {
      if (!exchanges[i] && !record.members[i].kept.empty()) ::unlink(record.members[i].kept.c_str());
    }
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    StagedFile& file = *files[i];
    Member member{file.target(), file.temporary(), std::string(), file.identity()};
    struct stat old {};
    if (member.staged.empty()) {
      dropLinks();
      return {false, i};
    }
    if (::lstat(member.target.c_str(), &old) == 0) {
      if (S_ISDIR(old.st_mode)) {
        dropLinks();
        return {false, i};
      }
      if (std::optional<std::string> link = LinkUnderHiddenName(member.target)) {
        member.kept = std::move(*link);
      } else if (errno == EPERM || errno == EMLINK || errno == EOPNOTSUPP || errno == EXDEV) {
        // A file system without hard links: the exchange will leave the old
        // file under the staged name.
        exchanges[i] = true;
        member.kept = member.staged;
      } else {
        dropLinks();
        return {false, i};
      }
    } else if (errno != ENOENT) {
      dropLinks();
      return {false, i};
    }
    record.members.push_back(std::move(member));
  }
  if (files.empty() || !WriteRecord(recordPath, record)) {
    dropLinks();
    return {false, files.empty() ? 0 : files.size() - 1};
  }

  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool placed = exchanges[i] ? files[i]->Exchange() : files[i]->Commit();
    if (placed) continue;
    if (!PutBack(record, i)) return {false, i};
    // Every name holds its old file again: the links made for the files
    // not placed go too, and the staged files go with their objects.
    for (std::size_t j = i; j < files.size(); ++j) {
      if (!exchanges[j] && !record.members[j].kept.empty()) ::unlink(record.members[j].kept.c_str());
    }
    SyncFolders(record, recordPath);
    ::unlink(recordPath.c_str());
    return {false, i};
  }
  SyncFolders(record, recordPath);
  for (const Member& member : record.members) {
    if (!member.kept.empty()) ::unlink(member.kept.c_str());
  }
  for (const std::string& path : obsolete) RemoveRegularFile(path);
  ::unlink(recordPath.c_str());
  return {true, 0};
}

FileGroupSettleResult SettleFileGroup(const std::string& recordPath, std::string_view group,
                                      const FileGroupPaths& own) {
  struct stat entry {};
  if (::lstat(recordPath.c_str(), &entry) != 0) return {FileGroupSettle::NoRecord, {}};
  std::optional<Record> record = ReadRecordOfUser(recordPath);
  // Another group's commit in flight is that group's to settle.
  if (record && record->group != group) return {FileGroupSettle::OfAnotherGroup, std::move(record->group)};
  if (!record || !NamesOnlyOwnFiles(*record, own)) {
    // Not acted on: only the entry at the record's name goes (a link there
    // itself, never what it names), since the next commit needs the name.
    if (S_ISDIR(entry.st_mode) || ::unlink(recordPath.c_str()) != 0) return {FileGroupSettle::Failed, {}};
    return {FileGroupSettle::Settled, {}};
  }
  const Member& last = record->members.back();
  if (Holds(last.target, last.identity)) {
    // Every file is in place: only the clean-up was cut short.
    for (const Member& member : record->members) {
      if (!member.kept.empty()) RemoveRegularFile(member.kept);
    }
    for (const std::string& path : record->obsolete) RemoveRegularFile(path);
  } else {
    bool all = true;
    for (std::size_t i = record->members.size(); i-- > 0;) {
      const Member& member = record->members[i];
      if (Holds(member.target, member.identity)) {
        // In place: its old file goes back.
        const bool back =
            member.kept.empty() ? RemoveRegularFile(member.target) : PutRegularFileBack(member.kept, member.target);
        all = back && all;
        continue;
      }
      // Not in place: the new file, under its staged name, goes; a kept
      // link is one more name of the file still in place.
      if (Holds(member.staged, member.identity)) RemoveRegularFile(member.staged);
      if (!member.kept.empty() && member.kept != member.staged) RemoveRegularFile(member.kept);
    }
    if (!all) return {FileGroupSettle::Failed, {}};
  }
  SyncFolders(*record, recordPath);
  ::unlink(recordPath.c_str());
  return {FileGroupSettle::Settled, {}};
}

}  // namespace ornivel::platform
