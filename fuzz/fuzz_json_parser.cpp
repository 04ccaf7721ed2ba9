// The JSON reader on any text, and the document over what it reads: nothing
// may crash, hang or read beyond the text; what is read is written as text
// that reads again, and from the second writing on the text stays the same
// (the first may still shorten a number, "1.0000004" to "1.0" to "1"). A
// text holding "\u00" is left out of the last check: the reader keeps such
// an escape as it stands and the writer escapes its backslash each time.
#include <cstdint>
#include <string>

#include "engine/json/JSON.h"
#include "engine/json/JSONParser.h"
#include "fuzz/FuzzSupport.h"

namespace {

ornivel::TJSONValuePtr ReadAgain(const std::string& written) {
  ornivel::TJSONParser parser(written);
  ornivel::TJSONValuePtr value = parser.Parse();
  ornivel::fuzz::Require(value != nullptr, "written JSON reads again");
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(ornivel::fuzz::AsText(data, size));
  ornivel::TJSONParser parser(text);
  const ornivel::TJSONValuePtr value = parser.Parse();
  ornivel::fuzz::Require(parser.Index <= text.size(), "the reader stops inside the text");
  if (!value) return 0;
  (void)value->ToString();

  const std::string first = value->ToSource(0);
  const std::string second = ReadAgain(first)->ToSource(0);
  const std::string third = ReadAgain(second)->ToSource(0);
  if (second.find("\\u00") == std::string::npos) {
    ornivel::fuzz::Require(third == second, "written JSON reads back as itself");
  }

  // The document reaches into what was read by paths taken from the text.
  ornivel::TJSON document = ornivel::TJSON::Create(value);
  const std::string path = text.substr(0, text.find_first_of(" \t\r\n"));
  document.Lookup(path);
  document.GetArrayString(path);
  document.GetArrayInt(path);
  document.SetValue(path, std::string_view(text));
  (void)document.ToSource(0);
  return 0;
}
