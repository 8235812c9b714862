// Beeftext backups (JSON): a "combos" list of keyword, name and snippet.
#include <istream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/formats.h"
#include "import/variable_mapping.h"

namespace quillmar::import_detail {
namespace {

// "#{input:name}" -> "{name}"; "#{clipboard}" and dates and times the
// placeholders write the same way become those; another date or time format
// skips the entry, naming it; other variables stay as written.
std::string beeftextText(std::string_view text, TextNotes& notes) {
  std::string out;
  out.reserve(text.size());
  constexpr std::string_view kInput = "#{input:";
  NextMark close(text, "}");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kInput.size()) == kInput) {
      const std::size_t end = close.from(i + kInput.size());
      if (end != npos && end - i <= kLongestName) {
        out += '{';
        out += text.substr(i + kInput.size(), end - i - kInput.size());
        out += '}';
        i = end;
        continue;
      }
    }
    if (text.substr(i, 2) == "#{") {
      const std::size_t end = close.from(i + 2);
      if (end != npos && end - i <= kLongestName) {
        const std::string_view inner = text.substr(i + 2, end - i - 2);
        if (const auto placeholder = beeftextVariablePlaceholder(inner)) {
          out += *placeholder;
          i = end;
          continue;
        }
        if (isBeeftextTimeVariable(inner)) {
          notes.skipReason = std::string(kSkipVariable).append(inner).append(kSkipVariableEnd);
          return {};
        }
      }
    }
    out += text[i];
  }
  return out;
}

// Containers deeper than any backup needs refuse the file.
constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kCancelEvery = 1024;

// One combo as the events brought it.
struct Combo {
  std::string keyword, name, snippet;
};

// The document's events, one combo at a time: a combo is handed to the
// collector when its object ends and nothing else is kept, so a file of
// millions of values costs no tree.
class ComboEvents {
 public:
  using json = nlohmann::json;

  explicit ComboEvents(Collector& out) : out_(out) {}

  bool sawCombos() const { return sawCombos_; }

  bool null() { return scalar(nullptr); }
  bool boolean(bool) { return scalar(nullptr); }
  bool number_integer(json::number_integer_t) { return scalar(nullptr); }
  bool number_unsigned(json::number_unsigned_t) { return scalar(nullptr); }
  bool number_float(json::number_float_t, const json::string_t&) { return scalar(nullptr); }
  bool string(json::string_t& value) { return scalar(&value); }
  bool binary(json::binary_t&) { return scalar(nullptr); }

  bool start_object(std::size_t) {
    const Role role = open(true);
    if (role == Role::combo) combo_ = {};
    return push(role);
  }
  bool key(json::string_t& name) {
    tick();
    Frame& frame = frames_.back();
    frame.key = frame.role == Role::root || frame.role == Role::combo ? name : std::string();
    return true;
  }
  bool end_object() {
    const Role role = frames_.back().role;
    frames_.pop_back();
    if (role == Role::combo) {
      const std::string_view snippet = combo_.snippet;
      out_.add({number_, combo_.keyword, combo_.name, {}},
               [snippet](TextNotes& notes) { return beeftextText(snippet, notes); });
    }
    return true;
  }
  bool start_array(std::size_t) { return push(open(false)); }
  bool end_array() {
    frames_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  enum class Role : std::uint8_t { root, combos, combo, ignored };
  struct Frame {
    Role role;
    std::string key;  // of the value that follows, in the root and a combo
  };

  void tick() {
    if (++events_ > kMaxDocumentNodes) throw std::runtime_error(kTooManyNodesMessage);
    if (events_ % kCancelEvery == 0) out_.checkCancel();
  }

  // What a new container is, from where it stands.
  Role open(bool object) {
    tick();
    if (frames_.empty()) return object ? Role::root : Role::ignored;
    const Frame& parent = frames_.back();
    if (parent.role == Role::root && parent.key == "combos" && !object) {
      sawCombos_ = true;
      return Role::combos;
    }
    if (parent.role == Role::combos) {
      ++number_;
      if (object) return Role::combo;
      out_.skip(number_, kSkipEmpty);
    }
    return Role::ignored;
  }

  bool push(Role role) {
    if (frames_.size() >= kMaxDepth) throw std::runtime_error(kTooDeepMessage);
    frames_.push_back({role, {}});
    return true;
  }

  bool scalar(json::string_t* value) {
    tick();
    if (frames_.empty()) return true;
    const Frame& parent = frames_.back();
    if (parent.role == Role::combos) {
      out_.skip(++number_, kSkipEmpty);
    } else if (parent.role == Role::combo && value) {
      std::string* field = parent.key == "keyword"   ? &combo_.keyword
                           : parent.key == "name"    ? &combo_.name
                           : parent.key == "snippet" ? &combo_.snippet
                                                     : nullptr;
      if (field) *field = std::move(*value);
    }
    return true;
  }

  Collector& out_;
  std::vector<Frame> frames_;
  Combo combo_;
  std::size_t number_ = 0;
  std::size_t events_ = 0;
  bool sawCombos_ = false;
};

}  // namespace

bool parseBeeftext(TextPieces& text, Collector& out) {
  ComboEvents events(out);
  PiecesBuffer buffer(text);
  std::istream in(&buffer);
  const bool parsed =
      nlohmann::json::sax_parse(in, &events, nlohmann::json::input_format_t::json, true, false);
  return parsed && events.sawCombos();
}

}  // namespace quillmar::import_detail
