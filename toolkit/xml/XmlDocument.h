// A thin hold on a libxml2 document as the XML descriptions, the project
// file and the translation files use it: built as elements without namespace,
// with attributes in the order set or with text, saved formatted through a
// file that replaces the old one whole; or parsed from bytes or a file with
// the network off, no entity substitution, within the bound on attributes of
// XmlAttributeLimit.h and libxml2's messages kept off the terminal. Also the
// cleaning of texts for XML 1.0. Finding elements in a parsed document is
// XmlHelpers.h's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;

namespace ornivel {

// The text with every character XML 1.0 does not allow (below 32 other than
// TAB, LF and CR, U+FFFE, U+FFFF) and every byte that is not part of valid
// UTF-8 replaced by U+FFFD, so the written file always parses.
std::string XmlSafeText(std::string_view text);

// The message of libxml2's last recorded error, as libxml2 words it (most
// end with a line feed); "" when none is recorded. Every parse of
// TXmlDocument starts with none recorded, so after a failed parse this is
// that parse's last error; after a file that could not be read, libxml2's
// words for that: "failed to load external entity \"" + path + "\"\n".
std::string XmlLastErrorMessage();

// Sends libxml2's error and warning messages of the calling thread nowhere
// instead of to standard error; they stay recorded for XmlLastErrorMessage.
// Idempotent. TXmlDocument's parses and saves call it themselves.
void KeepXmlErrorsQuiet();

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

// A libxml2 document, freed when the object goes.
class TXmlDocument {
 public:
  // A new document with version "1.0" and no root.
  TXmlDocument();
  ~TXmlDocument();
  TXmlDocument(TXmlDocument&& other) noexcept;
  TXmlDocument& operator=(TXmlDocument&& other) noexcept;
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // The document the bytes hold (UTF-8 unless their declaration names
  // another encoding); nothing when they hold none, with the reason in
  // XmlLastErrorMessage. Nothing, too, when the bound on attributes of
  // XmlAttributeLimit.h refuses them, with its reason (such as "more than
  // 1000 attributes in one element\n"). Nothing is loaded
  // over the network or from outside the bytes, entities are left as
  // references, and messages are not printed.
  static std::optional<TXmlDocument> Parse(std::string_view bytes);
  // The same for the bytes of the file at path, read whole as the file
  // the path names (never as a URI, "-" never as standard input, nothing
  // unpacked); nothing when it is no regular file or cannot be read.
  static std::optional<TXmlDocument> ParseFile(const std::string& path);

  // A new element made the document's root (an old root is freed).
  TXmlElement SetRoot(const std::string& name);
  // The root element, or nullptr.
  _xmlNode* Root() const;
  // The libxml2 document itself, owned by this object; nullptr only when
  // libxml2 could not make one.
  _xmlDoc* get() const { return doc_; }

  // The document as the save writes it: indented two spaces a level, LF
  // line ends, the declaration without encoding. Nothing when libxml2
  // cannot give it.
  std::optional<std::string> FormattedText() const;
  // Writes FormattedText through a temporary file renamed over path. False
  // when the file cannot be written; an old file then stays.
  bool Save(const std::string& path) const;

 private:
  explicit TXmlDocument(_xmlDoc* doc) : doc_(doc) {}
  _xmlDoc* doc_;
};

}  // namespace ornivel
