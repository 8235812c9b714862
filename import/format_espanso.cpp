// espanso match files (YAML): "matches:" with a trigger or triggers, a
// replace or form text, a label and an image path each.
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <istream>
#include <map>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/formats.h"
#include "import/variable_mapping.h"

namespace quillmar::import_detail {
namespace {

bool isPlaceholderName(std::string_view name) {
  return !name.empty() &&
         ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) &&
         std::all_of(name.begin(), name.end(), isCodeChar);
}

// "[[name]]" and "{{form.name}}" -> "{name}" where the name is one the
// program's placeholders allow; "$|$" (where espanso leaves the cursor) is
// removed. Any other "{{variable}}" is something only espanso fills: the
// entry is skipped, naming it, unless the match's vars give it a
// placeholder that fills the same way (`mapped`, variable name -> "{ngay}").
std::string espansoText(std::string_view text, TextNotes& notes,
                        const std::map<std::string, std::string, std::less<>>& mapped) {
  std::string out;
  out.reserve(text.size());
  NextMark squareClose(text, "]]");
  NextMark curlyClose(text, "}}");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("$|$")) {
      notes.cursorMarkRemoved = true;
      i += 2;
      continue;
    }
    if (rest.starts_with("[[")) {
      const std::size_t close = squareClose.from(i + 2);
      if (close != npos && close - i <= kLongestName) {
        const std::string_view name = text.substr(i + 2, close - i - 2);
        if (isPlaceholderName(name)) {
          out += '{';
          out += name;
          out += '}';
          i = close + 1;
          continue;
        }
      }
    }
    if (rest.starts_with("{{")) {
      const std::size_t close = curlyClose.from(i + 2);
      if (close != npos && close - i <= kLongestName) {
        const std::string_view inner = trimmed(text.substr(i + 2, close - i - 2));
        if (const auto it = mapped.find(inner); it != mapped.end()) {
          out += it->second;
          i = close + 1;
          continue;
        }
        const std::size_t dot = inner.rfind('.');
        if (dot != npos && isPlaceholderName(inner.substr(dot + 1))) {
          out += '{';
          out += inner.substr(dot + 1);
          out += '}';
          i = close + 1;
          continue;
        }
        if (!inner.empty()) {
          notes.skipReason = std::string(kSkipVariable).append(inner).append(kSkipVariableEnd);
          return {};
        }
      }
    }
    out += text[i];
  }
  return out;
}

// A value as the match wrote it, or the anchored value an alias names: that
// one stays where it is, so the collector makes its text once for all aliases.
struct Value {
  std::string own;
  const std::string* anchored = nullptr;
  bool set = false;

  std::string_view view() const { return anchored ? *anchored : own; }
};

// One match as the events brought it; only the keys a template takes.
struct Match {
  std::size_t line = 0;
  Value trigger;
  std::vector<std::string> triggers;
  Value label, replace, form, imagePath;
  // The match's date, time and clipboard variables that have a placeholder:
  // variable name -> "{ngay}".
  std::map<std::string, std::string, std::less<>> mapped;
};

// One item of a match's "vars" as the events brought it.
struct Var {
  std::string name, type, format, offset;
  bool hasName = false, hasType = false, hasOffset = false;
};

// The placeholder a variable fills the same way as, if any.
std::optional<std::string> varPlaceholder(const Var& var) {
  if (!var.hasName || !var.hasType) return std::nullopt;
  long long seconds = 0;
  if (var.hasOffset) {
    try {
      std::size_t used = 0;
      seconds = std::stoll(var.offset, &used);
      if (used != var.offset.size()) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;  // not a number: espanso's own error, the entry stays skipped
    }
  }
  return espansoVariablePlaceholder(var.type, var.format, seconds);
}

// Containers deeper than any match file needs refuse the file.
constexpr std::size_t kMaxDepth = 64;
// Anchored scalars and matches kept for their aliases; aliases past them read
// as missing, so a file of anchors costs at most this many.
constexpr std::size_t kMaxAnchors = 65'536;
// The events between two looks at the cancel flag.
constexpr std::size_t kCancelEvery = 1024;

// The document's events, one match at a time: a match is handed to the
// collector when its map ends, anything else is only counted through, so
// memory holds one match (and the anchored values) whatever the file holds.
class MatchEvents : public YAML::EventHandler {
 public:
  explicit MatchEvents(Collector& out) : out_(out) {}

  bool sawMatches() const { return sawMatches_; }

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    node(mark, Kind::scalar, anchor);
    value(nullptr, nullptr);
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    const auto match = anchoredMatches_.find(anchor);
    const Role role = node(mark, match != anchoredMatches_.end() ? Kind::alias : Kind::scalar, 0);
    if (role == Role::matchItem && match != anchoredMatches_.end()) {
      Match copy = match->second;
      copy.line = line(mark);
      hand(copy);
      return;
    }
    const auto scalar = anchored_.find(anchor);
    value(scalar != anchored_.end() ? &scalar->second : nullptr, nullptr);
  }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                const std::string& text) override {
    node(mark, Kind::scalar, anchor);
    if (anchor != 0 && anchored_.size() < kMaxAnchors) {
      value(&anchored_.emplace(anchor, text).first->second, nullptr);
    } else {
      value(nullptr, &text);
    }
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value style) override {
    push(node(mark, Kind::sequence, anchor), anchor, style);
  }
  void OnSequenceEnd() override { pop(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value style) override {
    const Role role = node(mark, Kind::map, anchor);
    if (role == Role::match) {
      match_ = Match{};
      match_.line = line(mark);
    } else if (role == Role::var) {
      var_ = Var{};
    }
    push(role, anchor, style);
  }
  void OnMapEnd() override {
    const Frame frame = frames_.back();
    pop();
    if (frame.role == Role::var) {
      // More variables than a match can name are never all used.
      if (match_.mapped.size() < kMaxAnchors) {
        if (auto placeholder = varPlaceholder(var_)) {
          match_.mapped.insert_or_assign(var_.name, std::move(*placeholder));
        }
      }
      return;
    }
    if (frame.role != Role::match) return;
    if (frame.anchor != 0 && anchoredMatches_.size() < kMaxAnchors) {
      anchoredMatches_.emplace(frame.anchor, match_);
    }
    hand(match_);
  }

 private:
  enum class Kind : std::uint8_t { scalar, alias, sequence, map };
  enum class Role : std::uint8_t {
    root,       // the document's map
    matches,    // the list under "matches"
    match,      // one match's map
    matchItem,  // an item of the list that is no map
    triggers,   // a match's "triggers" list
    field,      // a value a match takes
    trigger,    // an item of "triggers"
    vars,       // a match's "vars" list
    var,        // one variable's map
    varParams,  // a variable's "params" map
    varField,   // a scalar of a variable or of its params
    ignored,    // keys, and everything a template does not take
  };
  struct Frame {
    Role role;
    YAML::anchor_t anchor = 0;
    bool atKey = true;  // a map's next node is a key
    std::string key;    // of the value that follows, in a map
    bool flow = false;  // inside a "[...]" or "{...}", which costs the parser nothing per node
  };

  static std::size_t line(const YAML::Mark& mark) {
    return mark.line >= 0 ? static_cast<std::size_t>(mark.line) + 1 : 0;
  }

  // What a new node is, from where it stands; a map's keys are noted here.
  Role node(const YAML::Mark& mark, Kind kind, YAML::anchor_t) {
    if (++events_ > kMaxDocumentNodes) throw std::runtime_error(kTooManyNodesMessage);
    if ((frames_.empty() || !frames_.back().flow) && ++blockNodes_ > kMaxBlockNodes) {
      throw std::runtime_error(kTooManyNodesMessage);
    }
    if (events_ % kCancelEvery == 0) out_.checkCancel();
    pendingKey_ = false;
    if (frames_.empty()) {
      if (kind != Kind::map) throw std::runtime_error(kUnknownFormatMessage);
      return role_ = Role::root;
    }
    Frame& parent = frames_.back();
    if (parent.role == Role::root || parent.role == Role::match || parent.role == Role::ignored ||
        parent.role == Role::var || parent.role == Role::varParams) {
      const bool isKey = parent.atKey;
      parent.atKey = !parent.atKey;
      if (isKey) {
        parent.key.clear();
        pendingKey_ = kind == Kind::scalar && parent.role != Role::ignored;
        return role_ = Role::ignored;
      }
      if (parent.role == Role::root) {
        if (parent.key == "matches" && kind == Kind::sequence) {
          sawMatches_ = true;
          return role_ = Role::matches;
        }
        return role_ = Role::ignored;
      }
      if (parent.role == Role::match) {
        if (parent.key == "triggers" && kind == Kind::sequence) return role_ = Role::triggers;
        if (parent.key == "vars" && kind == Kind::sequence) return role_ = Role::vars;
        return role_ = kind == Kind::scalar ? Role::field : Role::ignored;
      }
      if (parent.role == Role::var && parent.key == "params" && kind == Kind::map) {
        return role_ = Role::varParams;
      }
      if (parent.role == Role::var || parent.role == Role::varParams) {
        return role_ = kind == Kind::scalar ? Role::varField : Role::ignored;
      }
      return role_ = Role::ignored;
    }
    if (parent.role == Role::vars) return role_ = kind == Kind::map ? Role::var : Role::ignored;
    if (parent.role == Role::matches) {
      if (kind == Kind::map) return role_ = Role::match;
      if (kind != Kind::alias) out_.skip(line(mark), kSkipEmpty);
      return role_ = kind == Kind::alias ? Role::matchItem : Role::ignored;
    }
    if (parent.role == Role::triggers && kind == Kind::scalar) return role_ = Role::trigger;
    return role_ = Role::ignored;
  }

  // A scalar's value, where it stands: `anchored` when it stays in the
  // anchors, else `own`; neither for a null or an alias to nothing.
  void value(const std::string* anchored, const std::string* own) {
    const std::string_view text = anchored ? *anchored : own ? *own : std::string_view{};
    if (pendingKey_) {
      frames_.back().key = text;
      pendingKey_ = false;
      return;
    }
    if (!anchored && !own) return;
    if (role_ == Role::trigger) {
      // More codes than the library holds can never all be taken.
      if (match_.triggers.size() < kMaxSnippets) match_.triggers.emplace_back(text);
    } else if (role_ == Role::varField) {
      const Frame& parent = frames_.back();
      if (parent.role == Role::var) {
        if (parent.key == "name") {
          var_.name = text;
          var_.hasName = true;
        } else if (parent.key == "type") {
          var_.type = text;
          var_.hasType = true;
        }
      } else if (parent.key == "format") {
        var_.format = text;
      } else if (parent.key == "offset") {
        var_.offset = text;
        var_.hasOffset = true;
      }
    } else if (role_ == Role::field) {
      const std::string& key = frames_.back().key;
      Value* field = key == "trigger"      ? &match_.trigger
                     : key == "label"      ? &match_.label
                     : key == "replace"    ? &match_.replace
                     : key == "form"       ? &match_.form
                     : key == "image_path" ? &match_.imagePath
                                           : nullptr;
      if (!field) return;
      field->set = true;
      field->anchored = anchored;
      if (anchored) {
        field->own.clear();
      } else {
        field->own = *own;
      }
    }
  }

  void push(Role role, YAML::anchor_t anchor, YAML::EmitterStyle::value style) {
    if (frames_.size() >= kMaxDepth) throw std::runtime_error(kTooDeepMessage);
    const bool flow =
        style == YAML::EmitterStyle::Flow || (!frames_.empty() && frames_.back().flow);
    frames_.push_back({role, anchor, true, {}, flow});
  }
  void pop() {
    if (!frames_.empty()) frames_.pop_back();
  }

  void hand(const Match& match);

  Collector& out_;
  std::vector<Frame> frames_;
  Role role_ = Role::ignored;
  bool pendingKey_ = false;
  bool sawMatches_ = false;
  std::size_t events_ = 0;
  std::size_t blockNodes_ = 0;
  Match match_;
  Var var_;
  std::unordered_map<YAML::anchor_t, std::string> anchored_;
  std::unordered_map<YAML::anchor_t, Match> anchoredMatches_;
};

// The one place an espanso match becomes entries: its texts through espansoText.
void MatchEvents::hand(const Match& match) {
  if (!match.trigger.set && match.triggers.empty()) {
    out_.skip(match.line, kSkipBadCode);  // regex and other triggers cannot become a code
    return;
  }
  const Value& form = match.replace.set ? match.replace : match.form;
  // A "|" block ends with a line break that would send the message early.
  std::string_view body = form.view();
  while (body.ends_with('\n')) body.remove_suffix(1);
  // A text of the match's own (or one its variables change) is shared by its
  // triggers only; an anchored one by every alias.
  if (!form.anchored || !match.mapped.empty()) out_.forgetShared();
  auto add = [&](std::string_view trigger) {
    out_.add(
        {match.line, trigger, match.label.view(), match.imagePath.view()},
        [&](TextNotes& notes) { return espansoText(body, notes, match.mapped); }, body);
  };
  if (match.trigger.set) add(match.trigger.view());
  for (const std::string& trigger : match.triggers) add(trigger);
  if (!form.anchored || !match.mapped.empty()) out_.forgetShared();
}

}  // namespace

void parseEspanso(TextPieces& text, Collector& out) {
  PiecesBuffer buffer(text);
  std::istream in(&buffer);
  YAML::Parser parser(in);
  MatchEvents events(out);
  parser.HandleNextDocument(events);
  if (!events.sawMatches()) throw std::runtime_error(kUnknownFormatMessage);
}

bool looksLikeEspanso(LineReader lines) {
  // Searched for, not read line by line: a file of millions of empty lines
  // is told as quickly as any other.
  const std::string_view text = lines.rest();
  for (std::size_t at = text.find("matches:"); at != npos; at = text.find("matches:", at + 1)) {
    if (at == 0 || text[at - 1] == '\n') return true;
  }
  return false;
}

}  // namespace quillmar::import_detail
