// The attribute bound's check: libxml2 decodes the text, a counter walks it.
#include "toolkit/xml/XmlAttributeLimit.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstddef>
#include <cstring>

namespace ornivel {
namespace {

constexpr std::size_t kLimit = kXmlMaxAttributesPerElement;

// Counts over the decoded text, fed in pieces. A start tag's attributes each
// have an "=" and a quoted value; the tag ends at the first ">" outside a
// value, or at a "<", where libxml2 ends it too (a value holds no "<"), the
// last value then perhaps without its closing quote. Up to the first fault
// libxml2 reads quotes and "=" as this walk does, and after one it reads no
// further attribute of that tag. A declared default needs a quoted value in
// an attribute-list declaration or, through an entity, in an entity's value,
// where a character reference may stand for the quote; the defaults of all
// declarations together bound those of any one element.
class AttributeCounter {
 public:
  void Feed(const xmlChar* from, const xmlChar* to) {
    for (; from < to && !exceeded_; ++from) Take(*from);
  }
  bool Exceeded() const { return exceeded_; }

 private:
  // What the text since the last "<" is, by its first characters.
  enum class Span { Text, AfterLess, AfterBang, StartTag, Declaration, Other };

  void Take(xmlChar c) {
    if (c == '<') {
      span_ = Span::AfterLess;
      equals_ = 0;
      quotes_ = 0;
      openQuote_ = 0;
      afterAmpersand_ = false;
      return;
    }
    if (span_ == Span::AfterLess) {
      span_ = c == '!' ? Span::AfterBang : (c == '?' || c == '/') ? Span::Other : Span::StartTag;
    } else if (span_ == Span::AfterBang) {
      span_ = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? Span::Declaration : Span::Other;
    }
    const bool quote = c == '"' || c == '\'';
    if (span_ == Span::StartTag) {
      TakeInStartTag(c, quote);
    } else if (span_ == Span::Declaration) {
      if (quote || (afterAmpersand_ && c == '#')) ++declarationTokens_;
      if (declarationTokens_ / 2 > kLimit) exceeded_ = true;
    }
    afterAmpersand_ = c == '&';
  }

  void TakeInStartTag(xmlChar c, bool quote) {
    if (openQuote_ != 0) {
      if (c != openQuote_) return;
      openQuote_ = 0;
      ++quotes_;
      return;
    }
    if (c == '>') {
      span_ = Span::Text;
    } else if (c == '=') {
      ++equals_;
    } else if (quote) {
      openQuote_ = c;
      ++quotes_;
    }
    if (equals_ > kLimit && (quotes_ + 1) / 2 > kLimit) exceeded_ = true;
  }

  Span span_ = Span::Text;
  std::size_t equals_ = 0;
  std::size_t quotes_ = 0;
  xmlChar openQuote_ = 0;
  std::size_t declarationTokens_ = 0;
  bool afterAmpersand_ = false;
  bool exceeded_ = false;
};

bool StartsWithDeclaration(const xmlParserInput* input) {
  return input->end - input->cur >= 6 && std::memcmp(input->cur, "<?xml", 5) == 0 && IS_BLANK_CH(input->cur[5]);
}

// The start of libxml2's document parse: the encoding told by the first
// bytes, then the one the declaration names. False when libxml2 stops there.
bool ReadProlog(xmlParserCtxtPtr context) {
  xmlParserInputPtr input = context->input;
  if (input->end - input->cur >= 4) {
    const xmlCharEncoding encoding = xmlDetectCharEncoding(input->cur, 4);
    if (encoding != XML_CHAR_ENCODING_NONE) xmlSwitchEncoding(context, encoding);
  }
  input = context->input;
  // As the parser does: enough text for a declaration naming an encoding.
  if (input->end - input->cur < 35) xmlParserInputGrow(input, INPUT_CHUNK);
  if (StartsWithDeclaration(input)) xmlParseXMLDecl(context);
  return context->instate != XML_PARSER_EOF && context->errNo != XML_ERR_UNSUPPORTED_ENCODING;
}

}  // namespace

bool XmlMayExceedAttributeLimit(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
  if (context == nullptr) return false;
  xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  AttributeCounter counter;
  if (ReadProlog(context)) {
    // The text decoded so far is counted and consumed; growing the input
    // decodes more, until none is left or the encoding fails, where the
    // parse would stop too.
    for (;;) {
      xmlParserInputPtr input = context->input;
      counter.Feed(input->cur, input->end);
      if (counter.Exceeded()) break;
      input->cur = input->end;
      if (xmlParserInputGrow(input, INPUT_CHUNK) <= 0) {
        counter.Feed(input->cur, input->end);
        break;
      }
    }
  }
  xmlFreeParserCtxt(context);
  return counter.Exceeded();
}

}  // namespace ornivel
