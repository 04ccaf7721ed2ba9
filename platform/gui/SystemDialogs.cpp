// The application title, the installed dialog provider, and Qt's dialogs
// as the provider used when no other is installed.
#include "platform/gui/SystemDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <utility>

#include "platform/filesystem/FileSystem.h"
#include "platform/gui/FileFilter.h"
#include "platform/gui/GadgetTree.h"
#include "platform/state/ModuleState.h"

namespace ornivel::platform {

namespace {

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

// The filter's groups as name filters, the 1-based group filterIndex shown
// first (the first group for 0 or an index beyond them); the save dialog
// adds the shown group's first extension to a name typed without one.
void ApplyFilter(QFileDialog& dialog, const std::string& filter, int filterIndex = 0) {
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
  const QString shown =
      filterIndex >= 1 && filterIndex <= names.size() ? names[filterIndex - 1] : names.front();
  dialog.selectNameFilter(shown);
  dialog.setDefaultSuffix(suffixFor(shown));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, suffixFor](const QString& chosen) {
                     dialog.setDefaultSuffix(suffixFor(chosen));
                   });
}

// The texts of the boxes hold paths the user chose: they are shown as they
// are, never read as markup ("<b>" in a file name stays "<b>").
void ShowAsPlainText(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

// Windows colour values hold red in the low byte, then green, then blue.
QColor FromColourValue(std::int32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
std::int32_t ToColourValue(const QColor& colour) {
  return colour.red() | colour.green() << 8 | colour.blue() << 16;
}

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
    // Enter and Escape both take the answer that changes nothing.
    box.setDefaultButton(QMessageBox::Cancel);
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

  std::vector<ChosenFile> RequestFiles(const FileRequest& request) override {
    const QPointer<QWidget> focused = QApplication::focusWidget();
    QFileDialog dialog(QApplication::activeWindow(), ToQString(request.caption));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save          ? QFileDialog::AnyFile
                       : request.multiSelect ? QFileDialog::ExistingFiles
                                             : QFileDialog::ExistingFile);
    ApplyFilter(dialog, request.filter, request.filterIndex);
    if (!request.initialFolder.empty()) {
      dialog.setDirectory(ToQString(request.initialFolder));
    }
    if (!request.initialName.empty()) {
      dialog.selectFile(ToQString(request.initialName));
    }
    std::vector<ChosenFile> chosen;
    if (dialog.exec() == QDialog::Accepted) {
      for (const QString& path : dialog.selectedFiles()) {
        const QFileInfo file(path);
        chosen.push_back(ChosenFile{FromQString(file.absolutePath()), FromQString(file.fileName())});
      }
    }
    // Not every window system activates the window again when the dialog
    // goes; the focus returns with its window.
    if (focused != nullptr) {
      focused->activateWindow();
      focused->setFocus();
    }
    return chosen;
  }

  std::string RequestDir(const std::string& caption, const std::string& startFolder) override {
    return FromQString(QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), ToQString(caption), ToQString(startFolder)));
  }

  // Qt keeps the custom colours of its colour dialogs for the whole
  // application; they are ours for the time of the request.
  std::int32_t RequestColour(std::int32_t colour,
                             std::vector<std::int32_t>& customColours) override {
    for (int index = 0; index < kCustomColourCount; ++index) {
      QColorDialog::setCustomColor(index, FromColourValue(customColours[index]));
    }
    const QColor chosen =
        QColorDialog::getColor(FromColourValue(colour), QApplication::activeWindow());
    for (int index = 0; index < kCustomColourCount; ++index) {
      customColours[index] = ToColourValue(QColorDialog::customColor(index));
    }
    return chosen.isValid() ? ToColourValue(chosen) : -1;
  }
};

struct SystemDialogsModule {
  std::string title = "Ornivel";
  std::shared_ptr<CustomColourArray> customColours =
      std::make_shared<CustomColourArray>(kCustomColourCount, 0xFFFFFF);
  QtSystemDialogs qtDialogs;
  // The dialogs installed in place of Qt's; nullptr: Qt's.
  SystemDialogs* installed = nullptr;
};

SystemDialogsModule& Module() { return ModuleState<SystemDialogsModule>(); }

std::shared_ptr<CustomColourArray>& CustomColours() { return Module().customColours; }

}  // namespace

SystemDialogs& CurrentSystemDialogs() {
  SystemDialogsModule& module = Module();
  return module.installed != nullptr ? *module.installed : module.qtDialogs;
}

SystemDialogs* InstallSystemDialogs(SystemDialogs* dialogs) { return std::exchange(Module().installed, dialogs); }

const std::string& AppTitle() { return Module().title; }
void SetAppTitle(const std::string& title) { Module().title = title; }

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

std::vector<ChosenFile> RequestFiles(const FileRequest& request) {
  return CurrentSystemDialogs().RequestFiles(request);
}

std::string RequestDir(const std::string& caption, const std::string& startFolder) {
  return CurrentSystemDialogs().RequestDir(caption, startFolder);
}

std::shared_ptr<CustomColourArray> ColourRequesterCustomColours() { return CustomColours(); }

void SetColourRequesterCustomColours(std::shared_ptr<CustomColourArray> colours) {
  if (colours && colours->size() >= static_cast<std::size_t>(kCustomColourCount)) {
    CustomColours() = std::move(colours);
  }
}

std::int32_t RequestColour(std::int32_t colour) {
  // Held for the request, so the array outlives a change made meanwhile.
  const std::shared_ptr<CustomColourArray> colours = CustomColours();
  return CurrentSystemDialogs().RequestColour(colour, *colours);
}

}  // namespace ornivel::platform
