// The project document, written and read with libxml2.
#include "app/core/ProjectFile.h"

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
const xmlChar* XmlChars(const std::string& text) { return XmlChars(text.c_str()); }

// --- Writing -------------------------------------------------------------

// A child element holding the text; an empty text gives an element without
// content. xmlNewTextChild takes the text as it is and the save escapes it.
void AddText(xmlNodePtr parent, const char* name, const std::string& text) {
  const std::string clean = XmlSafeText(text);
  xmlNewTextChild(parent, nullptr, XmlChars(name), clean.empty() ? nullptr : XmlChars(clean));
}

void AddInteger(xmlNodePtr parent, const char* name, int value) {
  AddText(parent, name, platform::IntToText(value));
}

// The element order of the file, which is not the field order of TAtlas.
void AddAtlas(xmlNodePtr atlases, const TAtlas& atlas) {
  xmlNodePtr element = xmlNewChild(atlases, nullptr, XmlChars("atlas"), nullptr);
  if (element == nullptr) return;
  // xmlNewProp stores the value as plain text (no entity references read).
  xmlNewProp(element, XmlChars("name"), XmlChars(XmlSafeText(atlas.name)));
  AddText(element, "exporterName", atlas.exporterName);
  xmlNodePtr sourcePaths = xmlNewChild(element, nullptr, XmlChars("sourcePaths"), nullptr);
  if (sourcePaths != nullptr) {
    for (const std::string& path : atlas.sourcePaths) AddText(sourcePaths, "path", path);
  }
  AddInteger(element, "importPNG", atlas.importPNG);
  AddInteger(element, "importJPEG", atlas.importJPEG);
  AddText(element, "destinationPath", atlas.destinationPath);
  AddInteger(element, "prefixItemNames", atlas.prefixItemNames);
  AddInteger(element, "size", atlas.size);
  AddInteger(element, "border", atlas.border);
  AddInteger(element, "bleeding", atlas.bleeding);
  AddInteger(element, "spacing", atlas.spacing);
  AddInteger(element, "multiplePages", atlas.multiplePages);
  AddInteger(element, "multiplePagesReal", atlas.multiplePagesReal);
  AddInteger(element, "trimImages", atlas.trimImages);
  AddInteger(element, "trimImagesReal", atlas.trimImagesReal);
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
  XmlDocumentHold document(xmlNewDoc(XmlChars("1.0")), &xmlFreeDoc);
  if (!document) return std::nullopt;
  xmlNodePtr project = xmlNewNode(nullptr, XmlChars("project"));
  if (project == nullptr) return std::nullopt;
  xmlDocSetRootElement(document.get(), project);
  xmlNodePtr atlasesElement = xmlNewChild(project, nullptr, XmlChars("atlases"), nullptr);
  if (atlasesElement == nullptr) return std::nullopt;
  for (const std::shared_ptr<TAtlas>& atlas : atlases) {
    if (atlas) AddAtlas(atlasesElement, *atlas);
  }

  xmlChar* bytes = nullptr;
  int size = 0;
  xmlDocDumpFormatMemory(document.get(), &bytes, &size, 1);
  if (bytes == nullptr || size < 0) {
    xmlFree(bytes);
    return std::nullopt;
  }
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  xmlFree(bytes);
  return text;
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
