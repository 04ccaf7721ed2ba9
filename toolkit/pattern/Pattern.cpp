// Pattern tests of the general helpers over PCRE2.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "toolkit/pattern/Pattern.h"

#include <pcre2.h>

#include <memory>

#include "platform/text/TextConvert.h"

namespace ornivel {

namespace {

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct ContextFree {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

using Code = std::unique_ptr<pcre2_code, CodeFree>;

// The bytes of a text for PCRE2, which refuses a null pointer even for a
// length of 0 (an empty string_view may hold one).
PCRE2_SPTR Bytes(std::string_view text) {
  return reinterpret_cast<PCRE2_SPTR>(text.data() != nullptr ? text.data() : "");
}

std::string CompileFailure(std::string_view pattern, int error, PCRE2_SIZE offset) {
  PCRE2_UCHAR reason[256];
  const int length = pcre2_get_error_message(error, reason, sizeof reason);
  const std::string because = length > 0 ? std::string(reinterpret_cast<const char*>(reason),
                                                       static_cast<std::size_t>(length))
                                         : "unknown error";
  return "Invalid pattern '" + std::string(pattern) + "': " + because + " at offset " +
         platform::IntToText(static_cast<std::int64_t>(offset));
}

Code Compile(std::string_view pattern) {
  const std::unique_ptr<pcre2_compile_context, ContextFree> context(pcre2_compile_context_create(nullptr));
  if (!context) throw PatternError("Invalid pattern '" + std::string(pattern) + "': out of memory");
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANY);
  int error = 0;
  PCRE2_SIZE offset = 0;
  Code code(pcre2_compile(Bytes(pattern), pattern.size(),
                          PCRE2_UTF | PCRE2_CASELESS | PCRE2_MULTILINE, &error, &offset, context.get()));
  if (!code) throw PatternError(CompileFailure(pattern, error, offset));
  return code;
}

// Any result of 0 or more is a match (0: a match with more groups than the
// match data holds); every failure, an invalid UTF-8 subject included, is
// none.
int Matches(const Code& code, std::string_view text) {
  const std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!data) return 0;
  const int result =
      pcre2_match(code.get(), Bytes(text), text.size(), 0, 0, data.get(), nullptr);
  return result >= 0 ? 1 : 0;
}

}  // namespace

int MatchesPattern(std::string_view text, std::string_view pattern) { return Matches(Compile(pattern), text); }

int MatchesAnyPattern(std::string_view text, const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    if (MatchesPattern(text, pattern) == 1) return 1;
  }
  return 0;
}

}  // namespace ornivel
