// The application title, the installed dialog provider, and Qt's dialogs
// as the provider used when no other is installed.
#include "platform/gui/SystemDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/filesystem/FileSystem.h"
#include "platform/gui/FileFilter.h"
#include "platform/gui/GadgetTree.h"

namespace ornivel::platform {

namespace {

std::string& Title() {
  static std::string title = "Ornivel";
  return title;
}

// Opens the dialog at startPath: a folder as it is, a file by its folder with
// its name filled in.
void StartAt(QFileDialog& dialog, const std::string& startPath) {
  if (startPath.empty()) {
    return;
  }
  if (FileType(startPath) == PathType::Folder) {
    dialog.setDirectory(ToQString(startPath));
    return;
  }
  const std::string folder = ExtractDir(startPath);
  if (!folder.empty()) {
    dialog.setDirectory(ToQString(folder));
  }
  dialog.selectFile(ToQString(StripDir(startPath)));
}

// The filter's groups as name filters; the save dialog adds the chosen
// group's first extension to a name typed without one.
void ApplyFilter(QFileDialog& dialog, const std::string& filter) {
  const std::vector<FileFilterGroup> groups = ParseFileFilter(filter);
  if (groups.empty()) {
    return;
  }
  QStringList names;
  for (const FileFilterGroup& group : groups) {
    names.append(ToQString(QtNameFilter(group)));
  }
  dialog.setNameFilters(names);
  auto suffixFor = [groups, names](const QString& chosen) {
    const qsizetype index = names.indexOf(chosen);
    return index >= 0 && !groups[index].extensions.empty()
               ? ToQString(groups[index].extensions.front())
               : QString();
  };
  dialog.setDefaultSuffix(suffixFor(names.front()));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, suffixFor](const QString& chosen) {
                     dialog.setDefaultSuffix(suffixFor(chosen));
                   });
}

// The texts of the boxes hold paths the user chose: they are shown as they
// are, never read as markup ("<b>" in a file name stays "<b>").
void ShowAsPlainText(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

class QtSystemDialogs : public SystemDialogs {
 public:
  void Notify(const std::string& text, bool serious) override {
    QMessageBox box(serious ? QMessageBox::Warning : QMessageBox::Information,
                    ToQString(AppTitle()), ToQString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    ShowAsPlainText(box);
    box.exec();
  }

  bool Confirm(const std::string& text, bool serious) override {
    QMessageBox box(serious ? QMessageBox::Warning : QMessageBox::Question,
                    ToQString(AppTitle()), ToQString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
    ShowAsPlainText(box);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
  }

  std::string RequestFile(const std::string& caption, const std::string& filter, bool save,
                          const std::string& startPath) override {
    QFileDialog dialog(QApplication::activeWindow(), ToQString(caption));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    ApplyFilter(dialog, filter);
    StartAt(dialog, startPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return {};
    }
    return FromQString(dialog.selectedFiles().front());
  }

  std::vector<std::string> RequestFiles(const std::string& caption, const std::string& filter,
                                        const std::string& startPath) override {
    QFileDialog dialog(QApplication::activeWindow(), ToQString(caption));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    ApplyFilter(dialog, filter);
    StartAt(dialog, startPath);
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted) {
      for (const QString& path : dialog.selectedFiles()) {
        chosen.push_back(FromQString(path));
      }
    }
    return chosen;
  }

  std::string RequestDir(const std::string& caption, const std::string& startFolder) override {
    return FromQString(QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), ToQString(caption), ToQString(startFolder)));
  }
};

SystemDialogs* installed = nullptr;

}  // namespace

SystemDialogs& CurrentSystemDialogs() {
  static QtSystemDialogs qtDialogs;
  return installed != nullptr ? *installed : qtDialogs;
}

SystemDialogs* InstallSystemDialogs(SystemDialogs* dialogs) {
  SystemDialogs* previous = installed;
  installed = dialogs;
  return previous;
}

const std::string& AppTitle() { return Title(); }
void SetAppTitle(const std::string& title) { Title() = title; }

void Notify(const std::string& text, bool serious) {
  CurrentSystemDialogs().Notify(text, serious);
}

bool Confirm(const std::string& text, bool serious) {
  return CurrentSystemDialogs().Confirm(text, serious);
}

std::string RequestFile(const std::string& caption, const std::string& filter, bool save,
                        const std::string& startPath) {
  return CurrentSystemDialogs().RequestFile(caption, filter, save, startPath);
}

std::vector<std::string> RequestFiles(const std::string& caption, const std::string& filter,
                                      const std::string& startPath) {
  return CurrentSystemDialogs().RequestFiles(caption, filter, startPath);
}

std::string RequestDir(const std::string& caption, const std::string& startFolder) {
  return CurrentSystemDialogs().RequestDir(caption, startFolder);
}

}  // namespace ornivel::platform
