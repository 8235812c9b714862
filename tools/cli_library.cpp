// check-library, payload, amount and convert: the library file, the transfer QR and the
// text tool on the command line, for support staff on any machine.
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "engine/text_conversion.h"
#include "library/library_file.h"
#include "library/readable_text.h"
#include "library/text_encoding.h"
#include "qr/amount.h"
#include "qr/bank_directory.h"
#include "qr/vietqr_payload.h"
#include "tools/cli_commands.h"

namespace quillmar::cli {
namespace {

// Customer files reach the terminal of whoever checks them: nothing printed
// may carry an escape sequence or a raw control character.
int fail(std::string_view message) {
  std::cerr << terminalSafeText(message) << '\n';
  return 1;
}

}  // namespace

// A failure to read or to parse arrives as an exception and leaves through fail() with exit code
// 1; a wrong argument count gives 2.
int runCheckLibrary(int argc, char** argv) {
  if (argc != 1) {
    std::cerr << "usage: quillmar-cli check-library FILE\n";
    return 2;
  }
  try {
    const LibraryDocument document = parseLibraryDocument(readJsonFile(argv[0]));
    std::size_t pictures = 0;
    // Counts snippets that carry image data, not the distinct images.
    for (const SnippetRecord& r : document.snippets) pictures += r.imageData.empty() ? 0 : 1;
    const std::string& bank = document.qrProfile.bankID;
    std::cout << document.snippets.size() << " mau, " << pictures << " anh, QR "
              << (bank.empty() ? "-" : terminalSafeText(bank)) << '\n';
    return 0;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

// Each option writes straight into the profile or the memo, so a repeated option keeps its last
// value. No option is required here: without arguments the empty profile goes on to resolveBank.
int runPayload(int argc, char** argv) {
  QrProfile profile;
  std::string memo;
  for (int i = 0; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Points at the text this option fills. Null marks an unknown option, which ends in the same
    // usage message as an option whose value is missing.
    std::string* target = option == "--bank"      ? &profile.bankID
                          : option == "--account" ? &profile.accountNumber
                          : option == "--amount"  ? &profile.amount
                          : option == "--memo"    ? &memo
                                                  : nullptr;
    if (target == nullptr || i + 1 >= argc) {
      std::cerr << "usage: quillmar-cli payload --bank TEXT --account TEXT [--amount DIGITS] "
                   "[--memo TEXT]\n";
      return 2;
    }
    *target = argv[++i];
  }
  try {
    const std::u16string memoText = utf8ToUtf16(memo);
    // An empty result from a memo that was not empty is taken as invalid UTF-8; a memo left out or
    // given as "" passes.
    if (memoText.empty() && !memo.empty()) return fail("Ghi chu khong phai UTF-8");
    // The payload is built from the profile resolveBank returns, not from the bank text as typed.
    profile = resolveBank(profile);
    std::cout << buildVietQrPayload(profile, normalizeQrText(memoText)) << '\n';
    return 0;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

int runAmount(int argc, char** argv) {
  if (argc != 1) {
    std::cerr << "usage: quillmar-cli amount TEXT\n";
    return 2;
  }
  try {
    // Both the formatted amount and the words are made from these parsed digits, not from the
    // typed text.
    const std::string digits = parseAmount(argv[0]);
    std::cout << digits << '\t' << formatAmount(digits) << '\t' << amountInWords(digits) << '\n';
    return 0;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

// Needs at least one option and takes at most one mode and one --from. The optionals record what
// was already given, so a second mode, as in "--upper --lower", falls through to the last branch
// and is refused as wrong usage.
int runConvert(int argc, char** argv) {
  std::optional<ConversionMode> mode;
  std::optional<SourceEncoding> from;
  bool wrong = argc == 0;
  for (int i = 0; i < argc && !wrong; ++i) {
    const std::string_view option = argv[i];
    if (option == "--upper" && !mode) {
      mode = ConversionMode::upper;
    } else if (option == "--lower" && !mode) {
      mode = ConversionMode::lower;
    } else if (option == "--strip" && !mode) {
      mode = ConversionMode::strip;
    } else if (option == "--from" && !from && i + 1 < argc) {
      const std::string_view name = argv[++i];
      if (name == "unicode") {
        from = SourceEncoding::unicode;
      } else if (name == "tcvn3") {
        from = SourceEncoding::tcvn3;
      } else if (name == "vni") {
        from = SourceEncoding::vni;
      } else if (name == "viqr") {
        from = SourceEncoding::viqr;
      } else if (name == "auto") {
        from = SourceEncoding::automatic;
      } else {
        wrong = true;
      }
    } else {
      wrong = true;
    }
  }
  if (wrong) {
    std::cerr << "usage: quillmar-cli convert [--from unicode|tcvn3|vni|viqr|auto] "
                 "[--upper|--lower|--strip]\n";
    return 2;
  }
#ifdef _WIN32
  // Bytes as they are: line ends belong to the text being converted.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Stream buffer iterators take every byte, spaces and line breaks included, where formatted
  // reading would skip them. The whole input is held in memory before anything is converted.
  const std::string input(std::istreambuf_iterator<char>(std::cin), {});
  const std::u16string text = utf8ToUtf16(input);
  // The same test as for the memo in runPayload: empty input is valid and gives empty output.
  if (text.empty() && !input.empty()) return fail("Dau vao khong phai UTF-8");
  std::u16string converted = text;
  if (from) {
    // The source found is reported on stderr, so stdout holds nothing but the converted text and
    // can be piped on.
    UnicodeConversion done = convertToUnicodeFrom(text, *from);
    if (*from == SourceEncoding::automatic)
      std::cerr << "Tự nhận ra: " << utf16ToUtf8(std::u16string(encodingName(done.from))) << '\n';
    converted = std::move(done.text);
  }
  // Runs after the source conversion, so that letters are changed as Unicode: "--from vni --upper"
  // first decodes, then raises the case. With a mode alone, the input goes in as read.
  if (mode) converted = convertText(converted, *mode);
  std::cout << utf16ToUtf8(converted);
  // Flushing here turns a write that failed late, such as on a full disk, into exit code 1.
  return std::cout.flush() ? 0 : 1;
}

}  // namespace quillmar::cli
