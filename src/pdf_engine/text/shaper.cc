#include "pdf_engine/text/shaper.h"

#include <algorithm>
#include <map>
#include <set>

#include <fribidi.h>

#include "util/utf8.h"

namespace pdf_engine::text {
namespace {

using FacePtr = std::shared_ptr<const FontFace>;

bool is_script_neutral(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Characters that belong with the character before them: combining marks and joiners.
bool attaches_to_previous(char32_t cp) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
      return true;
    default:
      return false;
  }
}

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

bool is_space(char32_t cp) { return cp == U' ' || cp == U'\u00A0'; }

// Embedding levels of the line. The line reads left to right as a whole, as the interface lays
// out every line (its fields and its preview): a right-to-left run is turned within it, and a
// line that starts in Hebrew or Arabic still keeps its other runs in typed order from the left.
std::vector<FriBidiLevel> bidi_levels(const std::u32string& text) {
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiLevel> levels(text.size(), 0);
  if (text.empty()) return levels;
  std::vector<FriBidiChar> chars(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  fribidi_get_bidi_types(chars.data(), n, types.data());
  fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_LTR;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                           levels.data())) {
    std::fill(levels.begin(), levels.end(), 0);
  }
  return levels;
}

// Scripts per character, a neutral character taking the script around it.
std::vector<hb_script_t> scripts_of(const std::u32string& text) {
  auto* funcs = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_COMMON);
  hb_script_t last = HB_SCRIPT_COMMON;
  for (size_t i = 0; i < text.size(); ++i) {
    const hb_script_t s = hb_unicode_script(funcs, text[i]);
    if (!is_script_neutral(s)) last = s;
    scripts[i] = is_script_neutral(s) ? last : s;
  }
  // Leading neutral characters take the first real script.
  const auto first = std::find_if(scripts.begin(), scripts.end(),
                                  [](hb_script_t s) { return !is_script_neutral(s); });
  if (first != scripts.end()) std::fill(scripts.begin(), first, *first);
  return scripts;
}

struct Run {
  size_t start = 0, length = 0;
  FacePtr face;
  FriBidiLevel level = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
};

// Rule L2 of the bidirectional algorithm on whole runs: from the highest level down to the
// lowest odd one, reverse every maximal sequence of runs at that level or higher.
void to_visual_order(std::vector<Run>& runs) {
  if (runs.empty()) return;
  FriBidiLevel highest = 0, lowest_odd = 255;
  for (const auto& r : runs) {
    highest = std::max(highest, r.level);
    if (r.level % 2) lowest_odd = std::min(lowest_odd, r.level);
  }
  for (int level = highest; level >= lowest_odd && level > 0; --level) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
      i = j;
    }
  }
}

void shape_run(const std::u32string& text, const Run& run, ShapedText& out) {
  HbBuffer buf(hb_buffer_create());
  hb_buffer_add_utf32(buf.get(), reinterpret_cast<const uint32_t*>(text.data()),
                      static_cast<int>(text.size()), static_cast<unsigned>(run.start),
                      static_cast<int>(run.length));
  hb_buffer_set_direction(buf.get(), run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buf.get(), run.script);
  hb_buffer_guess_segment_properties(buf.get());
  // Glyphs advance by the font's own widths, as text in the standard fonts does and as the
  // interface draws every line: no kerning, no optional ligatures. Required forms (Arabic
  // joining, Indic conjuncts, marks) stay.
  static const hb_feature_t kFeatures[] = {
      {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
  };
  hb_shape(run.face->font(), buf.get(), kFeatures, sizeof kFeatures / sizeof kFeatures[0]);

  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &count);
  const double em = run.face->units_per_em();

  // The text of each cluster: from its start to the next cluster's start.
  std::set<uint32_t> starts;
  for (unsigned k = 0; k < count; ++k) starts.insert(info[k].cluster);
  auto cluster_text = [&](uint32_t c) {
    auto next = starts.upper_bound(c);
    const size_t end = next == starts.end() ? run.start + run.length : *next;
    return text.substr(c, end - c);
  };

  const size_t first = out.glyphs.size();
  for (unsigned k = 0; k < count; ++k) {
    ShapedGlyph g;
    g.face = run.face;
    g.gid = info[k].codepoint;
    g.advance = pos[k].x_advance / em;
    g.x_offset = pos[k].x_offset / em;
    g.y_offset = pos[k].y_offset / em;
    out.advance += g.advance;
    out.glyphs.push_back(std::move(g));
  }
  // Give each cluster's text to its glyphs. Left to right: so that their texts, read in order,
  // are the cluster's text: one character each when the cluster is its characters' own glyphs
  // in typed order (a consonant and its vowel sign); else, for reordered or merged glyphs, one
  // character each in reading order, the first glyph taking what is left over (a half form takes
  // its virama) and glyphs beyond the characters standing for nothing (marks first). Text
  // extraction that reads only the glyphs then gives back the cluster as typed. Right to left:
  // the same when the
  // glyphs are the characters' own, else the whole text to the cluster's first glyph (the
  // letter) and its other glyphs (contextual marks) standing for nothing, since extractors order
  // right-to-left text themselves and would split marks with text of their own off their
  // letters.
  const bool rtl = run.level % 2;
  std::map<uint32_t, std::vector<unsigned>> members;  // cluster -> glyphs, logical order
  for (unsigned n = 0; n < count; ++n) {
    const unsigned k = rtl ? count - 1 - n : n;
    members[info[k].cluster].push_back(k);
  }
  for (const auto& [cluster, glyphs] : members) {
    const std::u32string whole = cluster_text(cluster);
    bool own_glyphs = whole.size() == glyphs.size();
    for (size_t m = 0; own_glyphs && m < glyphs.size(); ++m) {
      own_glyphs = run.face->glyph_for(whole[m]) == info[glyphs[m]].codepoint;
    }
    std::vector<std::u32string> texts(glyphs.size());
    if (rtl && !own_glyphs) {
      texts[0] = whole;  // right to left, the letter takes everything
    } else if (whole.size() >= glyphs.size()) {
      const size_t extra = whole.size() - glyphs.size();
      texts[0] = whole.substr(0, extra + 1);
      for (size_t m = 1; m < glyphs.size(); ++m) texts[m] = whole.substr(m + extra, 1);
    } else {
      // More glyphs than characters: glyphs without advance (marks) stand for nothing first,
      // since they can be drawn without a character and leave no gap, then the last ones.
      size_t spare = glyphs.size() - whole.size();
      std::vector<bool> nothing(glyphs.size(), false);
      for (size_t m = glyphs.size(); m-- > 0 && spare > 0;) {
        if (pos[glyphs[m]].x_advance == 0) nothing[m] = true, --spare;
      }
      for (size_t m = glyphs.size(); m-- > 0 && spare > 0;) {
        if (!nothing[m]) nothing[m] = true, --spare;
      }
      size_t next = 0;
      for (size_t m = 0; m < glyphs.size(); ++m) {
        if (!nothing[m]) texts[m] = whole.substr(next++, 1);
      }
    }
    for (size_t m = 0; m < glyphs.size(); ++m) out.glyphs[first + glyphs[m]].text = texts[m];
  }
}

}  // namespace

ShapedText shape_text(std::string_view utf8, const FamilySpec& spec, FontSet& fonts) {
  std::u32string text;
  for (size_t i = 0; i < utf8.size();) text += util::next_code_point(utf8, i);

  ShapedText out;
  const FacePtr primary = fonts.primary(spec);
  FacePtr notdef;
  // Each character, with the marks after it, from the first face that draws them all, the
  // primary face first, as the web view picks faces for the same line (a face with the letter
  // but not its vowel sign would leave the sign a box); punctuation between words of a fallback
  // face comes from the primary face too. A space after a fallback face's word stays in its
  // run, so that words of one script read as one piece of text (text extraction turns a
  // right-to-left run as a whole), and is given the primary face's width below, as on screen.
  std::vector<FacePtr> faces(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t end = i + 1;
    while (end < text.size() && attaches_to_previous(text[end])) ++end;
    const std::u32string cluster = text.substr(i, end - i);
    const char32_t cp = text[i];
    const FacePtr prev = i > 0 ? faces[i - 1] : nullptr;
    FacePtr face;
    if (prev && attaches_to_previous(cp)) {
      face = prev;
    } else if (prev && prev != primary && is_space(cp) && prev->glyph_for(cp)) {
      face = prev;
    } else if (is_control(cp) || primary->covers(cluster)) {
      face = primary;
    } else if (auto fb = fonts.fallback(cluster, spec.style)) {
      face = fb;
    } else if (primary->glyph_for(cp)) {
      face = primary;  // no face draws the marks: they are missing below
    } else if (auto fb_base = fonts.fallback(cp, spec.style)) {
      face = fb_base;
    } else {
      if (!notdef) notdef = fonts.missing_glyph_face(spec.style);
      face = notdef ? notdef : primary;
      if (out.missing.find(cp) == std::u32string::npos) out.missing += cp;
    }
    std::fill(faces.begin() + static_cast<long>(i), faces.begin() + static_cast<long>(end), face);
    i = end;
  }

  const auto levels = bidi_levels(text);
  const auto scripts = scripts_of(text);
  std::vector<Run> runs;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!runs.empty()) {
      Run& r = runs.back();
      if (r.face == faces[i] && r.level == levels[i] && r.script == scripts[i]) {
        ++r.length;
        continue;
      }
    }
    runs.push_back({i, 1, faces[i], levels[i], scripts[i]});
  }
  for (const auto& run : runs) out.right_to_left = out.right_to_left || run.level % 2;
  to_visual_order(runs);
  for (const auto& run : runs) shape_run(text, run, out);

  // Spaces kept in a fallback run advance as the primary face's would.
  for (auto& g : out.glyphs) {
    if (g.face == primary || g.text.size() != 1 || !is_space(g.text[0])) continue;
    if (const auto own = primary->glyph_for(g.text[0])) {
      const double advance = primary->advance_1000(*own) / 1000;
      out.advance += advance - g.advance;
      g.advance = advance;
    }
  }

  // A glyph shaping could not find (a mark the run's face lacks) is missing too.
  for (const auto& g : out.glyphs) {
    if (g.gid != 0) continue;
    for (char32_t cp : g.text) {
      if (!is_control(cp) && out.missing.find(cp) == std::u32string::npos) out.missing += cp;
    }
  }
  return out;
}

}  // namespace pdf_engine::text
