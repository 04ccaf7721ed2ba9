// The project document, written and read with libxml2.
#include "app/project/ProjectFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>

#include "engine/exporters/XmlDocument.h"
#include "platform/filesystem/FileSystem.h"
#include "platform/text/TextConvert.h"

namespace ornivel::app {
namespace {

using XmlDocumentHold = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

const xmlChar* XmlChars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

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

bool IsElement(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, XmlChars(name)) == 0;
}

// The text and CDATA nodes among the nodes from first on, joined, not
// trimmed; child elements and entity references add nothing.
std::string CharacterContent(const xmlNode* first) {
  std::string text;
  for (const xmlNode* node = first; node != nullptr; node = node->next) {
    if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
        node->content != nullptr) {
      text += reinterpret_cast<const char*>(node->content);
    }
  }
  return text;
}

// The element's direct character content.
std::string DirectText(const xmlNode* element) { return CharacterContent(element->children); }

// The value of the element's own attribute of that name, read like element
// text; "" without one. xmlGetProp would substitute entity references and
// supply a default declared in the document type.
std::string AttributeText(const xmlNode* element, const char* name) {
  for (const xmlAttr* attribute = element->properties; attribute != nullptr;
       attribute = attribute->next) {
    if (xmlStrcmp(attribute->name, XmlChars(name)) == 0) {
      return CharacterContent(attribute->children);
    }
  }
  return "";
}

void ReadSetting(TAtlas& atlas, const xmlNode* element) {
  if (IsElement(element, "exporterName")) {
    atlas.exporterName = DirectText(element);
    return;
  }
  if (IsElement(element, "destinationPath")) {
    atlas.destinationPath = DirectText(element);
    return;
  }
  if (IsElement(element, "sourcePaths")) {
    for (const xmlNode* path = element->children; path != nullptr; path = path->next) {
      if (IsElement(path, "path")) atlas.sourcePaths.push_back(DirectText(path));
    }
    return;
  }
  for (const RangedSetting& setting : kRangedSettings) {
    if (!IsElement(element, setting.element)) continue;
    const int value = ReadProjectInteger(DirectText(element));
    atlas.*setting.field =
        value >= setting.lowest && value <= setting.highest ? value : setting.fallback;
    return;
  }
  for (const FlagSetting& setting : kFlagSettings) {
    if (!IsElement(element, setting.element)) continue;
    atlas.*setting.field = ReadProjectInteger(DirectText(element));
    return;
  }
}

std::shared_ptr<TAtlas> ReadAtlas(const xmlNode* element) {
  auto atlas = std::make_shared<TAtlas>();
  atlas->name = AttributeText(element, "name");
  if (atlas->name.empty()) atlas->name = "unspecified name";
  // Children in any order; a setting given twice takes the later value.
  for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) ReadSetting(*atlas, child);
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
  return bytes && platform::WriteFileAtomically(path, *bytes);
}

std::optional<ProjectAtlases> ParseProjectFile(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  // No network, no external DTD and no entity substitution; errors are
  // answered by the result, not printed.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  XmlDocumentHold document(
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options),
      &xmlFreeDoc);
  if (!document) return std::nullopt;
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr) return std::nullopt;

  // The root may have any name; the first `atlases` child holds the atlases.
  ProjectAtlases atlases;
  for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (!IsElement(child, "atlases")) continue;
    for (const xmlNode* atlas = child->children; atlas != nullptr; atlas = atlas->next) {
      if (IsElement(atlas, "atlas")) atlases.push_back(ReadAtlas(atlas));
    }
    break;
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
