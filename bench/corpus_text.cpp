/*
 * Generates catalog text line by line from a seeded SplitMix, so the same seed gives the same
 * bytes. Calls go BeginDocument, then any number of AppendLine, then EndDocument. item_step_
 * carries an open item across AppendLine calls, and EndDocument closes it. Every line ends through
 * EndLine, which counts it in counts_.
 */
#include "bench/corpus_text.h"

#include <array>
#include <cctype>

namespace quendry {
namespace {

// These are shares of AppendLine calls: a roll below 0.05 gives a blank line, a roll from 0.05 up
// to 0.08 gives a marker line, and the other 92 % give item lines.
constexpr double kBlankShare = 0.05;
constexpr double kMarkerShare = 0.03;

// "overlap" and "over" start like the marker, "layer" ends like it.
constexpr std::array<std::string_view, 24> kWords = {
    "north",  "amber",  "layer",   "cobalt", "over",   "lapis",   "river",  "stone",
    "quartz", "maple",  "Overlap", "delta",  "ember",  "lattice", "vector", "summit",
    "meadow", "copper", "OVER",    "signal", "harbor", "overlap", "Layer",  "tundra",
};

constexpr std::string_view kLf = "\n";
constexpr std::string_view kCrLf = "\r\n";

}  // namespace

// Only kCrLf starts with CRLF; kMixed starts with LF until the first item picks its own line end.
CorpusText::CorpusText(uint64_t seed, LineEnds line_ends)
    : random_(seed), line_ends_(line_ends), eol_(line_ends == LineEnds::kCrLf ? kCrLf : kLf) {}

void CorpusText::BeginDocument(std::string& out) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  EndLine(out);
  out += "<catalog name=\"";
  out += Word();
  out += "\" serial=\"";
  out += std::to_string(random_.Below(1000000));
  out += "\">";
  EndLine(out);
}

void CorpusText::AppendLine(std::string& out) {
  const double roll = random_.Unit();
  if (roll < kBlankShare) {
    ++counts_.blank_lines;
    EndLine(out);
  } else if (roll < kBlankShare + kMarkerShare) {
    ++counts_.marker_lines;
    AppendMarkerLine(out);
  } else {
    AppendItemLine(out);
  }
}

void CorpusText::EndDocument(std::string& out) {
  // An item left open by the last AppendLine is closed first, so no <item> goes without its
  // </item>.
  if (item_step_ != 0) {
    out += "  </item>";
    EndLine(out);
    item_step_ = 0;
  }
  out += "</catalog>";
  EndLine(out);
}

void CorpusText::AppendItemLine(std::string& out) {
  // Each call writes one item line, in order: step 0 opens the item, 1 gives the name, 2 the
  // value, 3 to 2 + item_text_lines_ the text, then the tags, then the closing tag, which resets
  // the step. With two text lines that takes seven calls.
  if (item_step_ == 0) {
    // In mixed mode each new item picks LF or CRLF once, and every line until the next item uses
    // it, blank and marker lines included.
    if (line_ends_ == LineEnds::kMixed) eol_ = random_.Below(2) == 0 ? kLf : kCrLf;
    item_text_lines_ = 1 + static_cast<int>(random_.Below(4));
    out += "  <item id=\"";
    out += std::to_string(next_item_id_++);
    out += "\" kind=\"";
    out += Word();
    out += "\">";
  } else if (item_step_ == 1) {
    out += "    <name>";
    AppendWords(1 + static_cast<int>(random_.Below(3)), " ", out);
    out += "</name>";
  } else if (item_step_ == 2) {
    out += "    <value unit=\"mm\">";
    out += std::to_string(random_.Below(100000));
    out += "</value>";
  } else if (item_step_ < 3 + item_text_lines_) {
    out += "    <text>";
    AppendWords(4 + static_cast<int>(random_.Below(12)), " ", out);
    out += ".</text>";
  } else if (item_step_ == 3 + item_text_lines_) {
    out += "    <tags>";
    AppendWords(1 + static_cast<int>(random_.Below(4)), ", ", out);
    out += "</tags>";
  } else {
    out += "  </item>";
    EndLine(out);
    item_step_ = 0;
    // The closing tag has already ended its own line, so the step is reset rather than advanced.
    return;
  }
  EndLine(out);
  ++item_step_;
}

void CorpusText::AppendMarkerLine(std::string& out) {
  // There are four marker line forms, picked with equal odds, and each holds the marker word at
  // least once.
  switch (random_.Below(4)) {
    case 0:
      out += "    <layer kind=\"";
      AppendMarkerWord(out);
      out += "\" depth=\"";
      out += std::to_string(random_.Below(10));
      out += "\"/>";
      break;
    case 1:
      out += "    <!-- ";
      AppendMarkerWord(out);
      out += " pass ";
      out += std::to_string(random_.Below(100));
      out += " -->";
      break;
    case 2:
      out += "    <note>";
      AppendWords(1 + static_cast<int>(random_.Below(3)), " ", out);
      out += ' ';
      AppendMarkerWord(out);
      out += ' ';
      AppendWords(1 + static_cast<int>(random_.Below(3)), " ", out);
      out += "</note>";
      break;
    default:
      // Twice on one line, the second inside a longer name.
      out += "    <style name=\"base";
      AppendMarkerWord(out);
      out += "\" use=\"";
      AppendMarkerWord(out);
      out += "s\"/>";
      break;
  }
  EndLine(out);
}

void CorpusText::AppendWords(int count, std::string_view separator, std::string& out) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += separator;
    out += Word();
  }
}

void CorpusText::AppendMarkerWord(std::string& out) {
  // Forms 0 to 3: 0 capitalizes the first letter, 1 upper-cases every letter, 2 keeps all lower,
  // and 3 draws each letter's case separately, giving for example "oVErlAy".
  const uint64_t form = random_.Below(4);
  for (size_t i = 0; i < kMarker.size(); ++i) {
    char c = kMarker[i];
    const bool upper = form == 0   ? i == 0
                       : form == 1 ? true
                       : form == 2 ? false
                                   : random_.Below(2) == 0;
    if (upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out += c;
  }
}

std::string_view CorpusText::Word() { return kWords[random_.Below(kWords.size())]; }

void CorpusText::EndLine(std::string& out) {
  out += eol_;
  ++counts_.lines;
}

}  // namespace quendry
