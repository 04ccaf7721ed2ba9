// A thin hold on a libxml2 document as the XML exporters and the project
// file build it: elements without namespace, with attributes in the order set
// or with text, and a formatted save that replaces the file whole. Also the
// cleaning of texts for XML 1.0 and the item attributes the XML formats share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/exporters/PageOutput.h"

struct _xmlDoc;
struct _xmlNode;

namespace ornivel {

// The text with every character XML 1.0 does not allow (below 32 other than
// TAB, LF and CR, U+FFFE, U+FFFF) and every byte that is not part of valid
// UTF-8 replaced by U+FFFD, so the written file always parses.
std::string XmlSafeText(std::string_view text);

// One element of a TXmlDocument; valid while the document lives. An element
// that could not be made takes every call and does nothing.
class TXmlElement {
 public:
  // A new last child element without content.
  TXmlElement AddChild(const std::string& name);
  // A new last child element holding the text, cleaned by XmlSafeText and
  // escaped by the save; an empty text gives an element without content.
  TXmlElement AddTextChild(const std::string& name, std::string_view text);
  // Adds an attribute after the ones set before. The value is taken as
  // plain text (no entity references are read from it) and cleaned by
  // XmlSafeText; the save escapes it.
  void SetAttribute(const std::string& name, std::string_view value);
  // The decimal text of the number, "-" in front when negative.
  void SetAttribute(const std::string& name, int value);

 private:
  friend class TXmlDocument;
  explicit TXmlElement(_xmlNode* node) : node_(node) {}
  _xmlNode* node_;
};

// A document with version "1.0", freed when the object goes.
class TXmlDocument {
 public:
  TXmlDocument();
  ~TXmlDocument();
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // A new element made the document's root.
  TXmlElement SetRoot(const std::string& name);
  // The document as the save writes it: indented two spaces a level, LF
  // line ends, the declaration without encoding. Nothing when libxml2
  // cannot give it.
  std::optional<std::string> FormattedText() const;
  // Writes FormattedText through a temporary file renamed over path. False
  // when the file cannot be written; an old file then stays.
  bool Save(const std::string& path) const;

 private:
  _xmlDoc* doc_;
};

// Saves the document at names' description path with the extension "xml".
// 1, or 0 with "Unable to save XML '<path>'" when it cannot be written.
int SaveXmlDescription(const TXmlDocument& document, const TOutputNames& names, std::string& message);

// Adds an element with the attributes the generic XML item and the Sparrow
// SubTexture share: name, x, y, width, height and, for a trimmed item only,
// frameX, frameY, frameWidth, frameHeight.
void AddItemElement(TXmlElement parent, const std::string& elementName, const std::string& itemName,
                    const TItemGeometry& geometry);

}  // namespace ornivel
