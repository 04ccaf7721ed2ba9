// The project document, written and read through the toolkit's XML document.
#include "app/project/ProjectFile.h"

#include <charconv>
#include <climits>

#include "platform/filesystem/FileSystem.h"
#include "platform/filesystem/StagedFile.h"
#include "platform/text/TextConvert.h"
#include "toolkit/xml/XmlDocument.h"
#include "toolkit/xml/XmlHelpers.h"

namespace ornivel::app {
namespace {

// --- Writing -------------------------------------------------------------

// The element order of the file, which is not the field order of TAtlas.
void AddAtlas(TXmlElement atlases, const TAtlas& atlas) {
  TXmlElement element = atlases.AddChild("atlas");
  element.SetAttribute("name", atlas.name);
  element.AddTextChild("exporterName", atlas.exporterName);
  TXmlElement sourcePaths = element.AddChild("sourcePaths");
  for (const std::string& path : atlas.sourcePaths) sourcePaths.AddTextChild("path", path);
  const auto addInteger = [&element](const char* name, int value) {
    element.AddTextChild(name, platform::IntToText(value));
  };
  addInteger("importPNG", atlas.importPNG);
  addInteger("importJPEG", atlas.importJPEG);
  element.AddTextChild("destinationPath", atlas.destinationPath);
  addInteger("prefixItemNames", atlas.prefixItemNames);
  addInteger("size", atlas.size);
  addInteger("border", atlas.border);
  addInteger("bleeding", atlas.bleeding);
  addInteger("spacing", atlas.spacing);
  addInteger("multiplePages", atlas.multiplePages);
  addInteger("multiplePagesReal", atlas.multiplePagesReal);
  addInteger("trimImages", atlas.trimImages);
  addInteger("trimImagesReal", atlas.trimImagesReal);
}

// --- Reading -------------------------------------------------------------

// A number setting with the range the editor offers and the value that
// replaces one outside it.
struct RangedSetting {
  const char* element;
  int TAtlas::*field;
  int lowest;
  int highest;
  int fallback;
};

const RangedSetting kRangedSettings[] = {
    {"size", &TAtlas::size, 64, 4096, 512},
    {"border", &TAtlas::border, 0, 10, 3},
    {"bleeding", &TAtlas::bleeding, 0, 10, 0},
    {"spacing", &TAtlas::spacing, 0, 10, 3},
};

// The flags take any number: no range check.
struct FlagSetting {
  const char* element;
  int TAtlas::*field;
};

const FlagSetting kFlagSettings[] = {
    {"importPNG", &TAtlas::importPNG},
    {"importJPEG", &TAtlas::importJPEG},
    {"prefixItemNames", &TAtlas::prefixItemNames},
    {"multiplePages", &TAtlas::multiplePages},
    {"multiplePagesReal", &TAtlas::multiplePagesReal},
    {"trimImages", &TAtlas::trimImages},
    {"trimImagesReal", &TAtlas::trimImagesReal},
};

bool HasName(const xmlNode* element, std::string_view name) {
  return element->name != nullptr && reinterpret_cast<const char*>(element->name) == name;
}

void ReadSetting(TAtlas& atlas, xmlNodePtr element) {
  if (HasName(element, "exporterName")) {
    atlas.exporterName = XmlDirectText(element);
    return;
  }
  if (HasName(element, "destinationPath")) {
    atlas.destinationPath = XmlDirectText(element);
    return;
  }
  if (HasName(element, "sourcePaths")) {
    for (xmlNodePtr path = XmlFindChild(element, "path", 1); path != nullptr;
         path = XmlFindNextSibling(path, "path", 1)) {
      atlas.sourcePaths.push_back(XmlDirectText(path));
    }
    return;
  }
  for (const RangedSetting& setting : kRangedSettings) {
    if (!HasName(element, setting.element)) continue;
    const int value = ReadProjectInteger(XmlDirectText(element));
    atlas.*setting.field =
        value >= setting.lowest && value <= setting.highest ? value : setting.fallback;
    return;
  }
  for (const FlagSetting& setting : kFlagSettings) {
    if (!HasName(element, setting.element)) continue;
    atlas.*setting.field = ReadProjectInteger(XmlDirectText(element));
    return;
  }
}

std::shared_ptr<TAtlas> ReadAtlas(xmlNodePtr element) {
  auto atlas = std::make_shared<TAtlas>();
  atlas->name = XmlGetAttribute(element, "name", "");
  if (atlas->name.empty()) atlas->name = "unspecified name";
  // Children in any order; a setting given twice takes the later value.
  for (xmlNodePtr child = xmlFirstElementChild(element); child != nullptr;
       child = xmlNextElementSibling(child)) {
    ReadSetting(*atlas, child);
  }
  return atlas;
}

}  // namespace

std::optional<std::string> ProjectFileBytes(const ProjectAtlases& atlases) {
  TXmlDocument document;
  TXmlElement atlasesElement = document.SetRoot("project").AddChild("atlases");
  for (const std::shared_ptr<TAtlas>& atlas : atlases) {
    if (atlas) AddAtlas(atlasesElement, *atlas);
  }
  return document.FormattedText();
}

bool WriteProjectFile(const std::string& path, const ProjectAtlases& atlases) {
  const std::optional<std::string> bytes = ProjectFileBytes(atlases);
  if (!bytes) return false;
  // What a save that was killed left of this file goes first: it may be
  // what fills the disk.
  platform::RemoveHiddenLeftoversOf(path);
  return platform::WriteFileAtomically(path, *bytes);
}

std::optional<ProjectAtlases> ParseProjectFile(std::string_view bytes) {
  const std::optional<TXmlDocument> document = TXmlDocument::Parse(bytes);
  if (!document) return std::nullopt;
  xmlNodePtr root = document->Root();
  if (root == nullptr) return std::nullopt;

  // The root may have any name; the first `atlases` child holds the atlases.
  // Without one only an empty `project` root is a project. Anything else is
  // a document of another kind (a drawing, a build description whose root is
  // also named `project`), which a save would overwrite with an empty
  // project: it is no project.
  xmlNodePtr atlasesElement = XmlFindChild(root, "atlases", 1);
  if (atlasesElement == nullptr && (!HasName(root, "project") || xmlFirstElementChild(root) != nullptr)) {
    return std::nullopt;
  }
  ProjectAtlases atlases;
  for (xmlNodePtr atlas = XmlFindChild(atlasesElement, "atlas", 1); atlas != nullptr;
       atlas = XmlFindNextSibling(atlas, "atlas", 1)) {
    atlases.push_back(ReadAtlas(atlas));
  }
  return atlases;
}

std::optional<ProjectAtlases> ReadProjectFile(const std::string& path) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return ParseProjectFile(*bytes);
}

int ReadProjectInteger(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\n\r\v\f");
  if (start == std::string_view::npos) return 0;
  std::string_view number = text.substr(start);
  // from_chars takes a "-" but no "+".
  if (number.front() == '+') {
    number.remove_prefix(1);
    if (!number.empty() && number.front() == '-') return 0;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) return number.front() == '-' ? INT_MIN : INT_MAX;
  return error == std::errc() ? value : 0;
}

}  // namespace ornivel::app
